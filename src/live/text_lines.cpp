/*
 * Finds a line by counting line feeds from the beginning of the text, and hands it over without
 * its carriage returns.
 */
#include "live/text_lines.hpp"

namespace nuvor {

bool TextLines::line(std::uint32_t line, std::string& text) {
  if (line == 0) return false;
  std::size_t start = 0;
  for (std::uint32_t at = 1; at < line; ++at) {
    const std::size_t end = text_.find('\n', start);
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
  if (start > text_.size() || (start == text_.size() && line > 1)) return false;
  std::size_t end = text_.find('\n', start);
  if (end == std::string_view::npos) end = text_.size();
  text.clear();
  for (char c : text_.substr(start, end - start)) {
    if (c != '\r') text += c;
  }
  return true;
}

}  // namespace nuvor
