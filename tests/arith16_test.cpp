// The 16-bit helpers that every note's gate goes through.
#include "core/arith16.hpp"

#include <gtest/gtest.h>

namespace nuvor::testing {
namespace {

TEST(Arith16, EighthsOfALength) {
  struct Case {
    i16 length, eighths, ticks;
  };
  const Case cases[] = {
      {24, 7, 21},         // a quarter at 96 per whole note, gate 7
      {192, 8, 192},       // the whole length
      {5, 7, 4},           // 35 / 8, truncated
      {-1, 1, 0},          // truncated towards zero, not down
      {-9, 1, -1},         // -9 / 8
      {-8, 1, -1},         // exactly
      {32767, 2, 0},       // the product wraps to -2 before the division
      {10000, 9, 3058},    // 90000 wraps to 24464
      {20000, 2, -3192},   // 40000 wraps to -25536
      {-32768, 1, -4096},  // the lowest value
      {0, 9, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eighths_of(c.length, c.eighths), c.ticks) << c.length << " x " << c.eighths;
  }
}

// Every length with the gates the notation can give: the same as the
// product divided by 8 with a truncating division.
TEST(Arith16, EighthsOfIsDivisionByEight) {
  for (int eighths : {0, 1, 7, 8, 9, -1, 100, 32767, -32768}) {
    for (int length = -32768; length <= 32767; ++length) {
      const auto l = static_cast<i16>(length);
      const auto e = static_cast<i16>(eighths);
      ASSERT_EQ(eighths_of(l, e), div16(mul16(l, e), 8)) << length << " x " << eighths;
    }
  }
}

}  // namespace
}  // namespace nuvor::testing
