/*
 * Takes the expected length and first bits from the lead byte, adds six bits for each continuation
 * byte, and then checks the finished code against the ranges that are allowed.
 */
#include "io/utf8.hpp"

#include <cstdint>

namespace nuvor {

int utf8_sequence_length(std::string_view bytes) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned lead = b(0);
  int n = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF only continue a sequence, so
  // they all fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (at >= bytes.size()) {
      // Cut short, unless what is there already can't begin a character.
      code <<= 6 * (n - i);
      // The missing bits are tried as all zeros (code) and all ones (most). A lone E0 spans 0 to
      // 0xFFF, which reaches 0x800, so it is cut short; ED A0 spans 0xD800 to 0xD83F, all
      // surrogates, so it is 0.
      const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
      const std::uint32_t most = code | ((1u << (6 * (n - i))) - 1);
      if (most < least[n] || code > 0x10FFFF || (code >= 0xD800 && most <= 0xDFFF)) return 0;
      return -1;
    }
    if ((b(at) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(at) & 0x3F);
  }
  const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[n] || code > 0x10FFFF) return 0;  // overlong or too large
  if (code >= 0xD800 && code <= 0xDFFF) return 0;    // surrogates
  if (code == 0xFFFE || code == 0xFFFF) return 0;    // not characters
  return n;
}

}  // namespace nuvor
