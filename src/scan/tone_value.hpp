// The value a TONE token carries: the scale step of a note letter (C = 0 up
// to B = 6), or REST_TONE for a rest letter.
#pragma once

#include <cstdint>

namespace nuvor {

inline constexpr std::int16_t REST_TONE = -10000;

}  // namespace nuvor
