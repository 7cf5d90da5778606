/*
 * Builds quoted JSON strings in one pass, copying stretches of plain bytes whole and writing an
 * escape wherever one ends.
 */
#include "live/json_text.hpp"

namespace nuvor {

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because UTF-8 bytes from 0x80 up could be negative as char and would then pass for
    // control characters.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    // `run` is where the bytes not yet copied begin. For a"b the quote at 1 flushes "a", and `run`
    // becomes 2.
    out.append(text, run, i - run);
    run = i + 1;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
      }
    }
  }
  // After an escape at the very end `run` equals the size, which append accepts and copies
  // nothing.
  out.append(text, run, std::string_view::npos);
  out += '"';
}

std::string json_string(std::string_view text) {
  std::string out;
  // Room for both quotes and some escapes: 80 bytes reserve 92. It is only a first guess; the
  // string grows if more are needed.
  out.reserve(text.size() + text.size() / 8 + 2);
  append_json_string(out, text);
  return out;
}

}  // namespace nuvor
