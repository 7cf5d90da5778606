/*
 * Copies outside text into the roll's markup in one pass over its bytes, as element or attribute
 * text through entities or as a link target through percent escapes; neither function keeps state
 * between calls.
 */
#include "formats/roll/markup_text.hpp"

#include "io/utf8.hpp"

namespace nuvor {

namespace {

bool plain_in_link(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

void write_markup_text(TextWriter& out, std::string_view text) {
  while (!text.empty()) {
    const char c = text.front();
    const auto byte = static_cast<unsigned char>(c);
    // One byte is used up unless a whole UTF-8 sequence is copied, so after a bad byte the scan
    // resumes at the very next one.
    std::size_t used = 1;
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
        if (byte >= 0x80) {
          const int n = utf8_sequence_length(text);
          if (n > 0) {
            used = static_cast<std::size_t>(n);
            out.write(text.substr(0, used));
          } else {
            out.write(kReplacementCharacter);
          }
        } else if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out.write(kReplacementCharacter);  // no character reference can stand for it
        } else {
          out.put(c);
        }
    }
    text.remove_prefix(used);
  }
}

void write_link_target(TextWriter& out, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : name) {
    if (plain_in_link(c)) {
      out.put(c);
      continue;
    }
    // The unsigned value keeps both table indexes within 0 to 15; byte 0xE9 gives E, then 9, so
    // %E9.
    const auto byte = static_cast<unsigned char>(c);
    out.put('%');
    out.put(kHex[byte >> 4]);
    out.put(kHex[byte & 15]);
  }
}

}  // namespace nuvor
