/*
 * Copies text byte by byte and spells control bytes out in hex; bytes from 0x80 up pass unchanged,
 * so UTF-8 letters stay readable.
 */
#include "io/printable_text.hpp"

namespace nuvor {

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    shown += "\\x";
    // Byte 0x1B splits into 1 and 11, giving "\x1b".
    shown += kHex[byte >> 4];
    shown += kHex[byte & 15];
  }
  return shown;
}

}  // namespace nuvor
