// Hand-rolled field formatting for the listing's hot lines: "%3d" through a
// table of the thousand padded three-digit texts, wider numbers digit by digit.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace nuvor {

struct PaddedTriples {
  std::array<char, 3000> text{};
};

constexpr PaddedTriples make_padded_triples() {
  PaddedTriples t;
  for (int v = 0; v < 1000; ++v) {
    t.text[v * 3 + 0] = v >= 100 ? static_cast<char>('0' + v / 100) : ' ';
    t.text[v * 3 + 1] = v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ';
    t.text[v * 3 + 2] = static_cast<char>('0' + v % 10);
  }
  return t;
}

inline constexpr PaddedTriples kPaddedTriples = make_padded_triples();

// Writes `value` as "%<width>d" at `out` (width 3) or "%d" (width 0) and
// returns the end. At most 7 bytes for a 16-bit value.
inline char* format_int(char* out, std::int16_t value, int width) {
  if (width == 3 && value >= 0 && value < 1000) {
    std::memcpy(out, &kPaddedTriples.text[value * 3], 3);
    return out + 3;
  }
  char digits[8];
  int n = 0;
  int magnitude = value < 0 ? -static_cast<int>(value) : value;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = '-';
  for (int pad = width - n; pad > 0; --pad) *out++ = ' ';
  while (n != 0) *out++ = digits[--n];
  return out;
}

// The same thousand texts, each after a blank: " %3d" as four bytes that
// can be copied in one move.
struct BlankTriples {
  std::array<char, 4000> text{};
};

constexpr BlankTriples make_blank_triples() {
  BlankTriples t;
  for (int v = 0; v < 1000; ++v) {
    t.text[v * 4] = ' ';
    for (int k = 0; k < 3; ++k) t.text[v * 4 + 1 + k] = kPaddedTriples.text[v * 3 + k];
  }
  return t;
}

inline constexpr BlankTriples kBlankTriples = make_blank_triples();

// " %3d" for a value outside 0 to 999, kept out of the callers' way.
[[gnu::noinline]] inline char* format_wide_field(char* out, std::int16_t value) {
  *out = ' ';
  return format_int(out + 1, value, 3);
}

// " %3d" at `out`; returns the end. At most 7 bytes.
inline char* format_field(char* out, std::int16_t value) {
  if (value >= 0 && value < 1000) {
    std::memcpy(out, &kBlankTriples.text[value * 4], 4);
    return out + 4;
  }
  return format_wide_field(out, value);
}

}  // namespace nuvor
