#include "formats/roll/markup_text.hpp"

namespace nuvor {

namespace {

bool plain_in_link(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

void write_markup_text(TextWriter& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out.write("&amp;");
        break;
      case '<':
        out.write("&lt;");
        break;
      case '>':
        out.write("&gt;");
        break;
      case '"':
        out.write("&quot;");
        break;
      default:
        out.put(c);
    }
  }
}

void write_link_target(TextWriter& out, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : name) {
    if (plain_in_link(c)) {
      out.put(c);
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out.put('%');
    out.put(kHex[byte >> 4]);
    out.put(kHex[byte & 15]);
  }
}

}  // namespace nuvor
