// Score arithmetic is 16-bit signed: sums and products wrap, divisions
// truncate toward zero. Every formula of the score goes through these
// helpers, so the wrap happens at exactly the step where the formula says.
#pragma once

#include <cstdint>

namespace nuvor {

using i16 = std::int16_t;

// The low 16 bits of any integer, read as two's complement.
constexpr i16 wrap16(std::int64_t value) {
  return static_cast<i16>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value)));
}

constexpr i16 add16(i16 a, i16 b) {
  return wrap16(std::int32_t{a} + b);
}
constexpr i16 sub16(i16 a, i16 b) {
  return wrap16(std::int32_t{a} - b);
}
constexpr i16 mul16(i16 a, i16 b) {
  return wrap16(std::int32_t{a} * b);
}

// Truncating division; the caller makes sure the divisor is not 0.
// -32768 / -1 wraps back to -32768.
constexpr i16 div16(i16 a, i16 b) {
  return wrap16(std::int32_t{a} / b);
}

// (length × eighths) / 8, the product wrapped to 16 bits and then divided
// as div16 divides: the ticks a gate of so many eighths leaves sounding.
// Written with shifts, because this runs for every note and a compiler may
// otherwise keep the 8 in a register and divide.
constexpr i16 eighths_of(i16 length, i16 eighths) {
  const std::int32_t product = mul16(length, eighths);
  return wrap16((product + ((product >> 31) & 7)) >> 3);
}

// Remainder with the sign of the dividend; divisor not 0.
constexpr i16 rem16(i16 a, i16 b) {
  return wrap16(std::int32_t{a} % b);
}

// The same two operations where the source can make the divisor 0: the
// result is then 0 and `zero_divisor` is set, for the caller to report.
constexpr i16 checked_div16(i16 a, i16 b, bool& zero_divisor) {
  if (b == 0) {
    zero_divisor = true;
    return 0;
  }
  return div16(a, b);
}

constexpr i16 checked_rem16(i16 a, i16 b, bool& zero_divisor) {
  if (b == 0) {
    zero_divisor = true;
    return 0;
  }
  return rem16(a, b);
}

// Lengths keep their low 10 bits, 0 to 1023.
constexpr i16 low10(i16 value) {
  return static_cast<i16>(value & 0x3FF);
}

}  // namespace nuvor
