#include "formats/playground/playground_page.hpp"

#include <string>

namespace nuvor {

namespace {

// The element that holds the text the page opens with, as the page is built.
constexpr std::string_view kEmptySource =
    R"(<textarea id="nuvor-initial-source" data-name="song.NVS" hidden></textarea>)";

// The text as the content of a textarea or of an attribute: only '&', '<'
// and '"' could end or change it.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string write_playground_page(std::string_view page, ByteSink& out, std::string_view name,
                                  ByteSource& source) {
  const std::size_t at = page.find(kEmptySource);
  if (at == std::string_view::npos) return "the playground page carried has no place for a source";
  const std::string head = std::string(page.substr(0, at)) +
                           R"(<textarea id="nuvor-initial-source" data-name=")" + escaped(name) +
                           R"(" hidden>)";
  if (!out.write(head.data(), head.size())) return "can't write";
  char buffer[16 * 1024];
  while (const std::size_t n = source.read(buffer, sizeof buffer)) {
    const std::string piece = escaped(std::string_view(buffer, n));
    if (!out.write(piece.data(), piece.size())) return "can't write";
  }
  const std::string_view tail =
      page.substr(at + kEmptySource.size() - std::string_view("</textarea>").size());
  if (!out.write(tail.data(), tail.size())) return "can't write";
  return {};
}

}  // namespace nuvor
