// One chord of a voice as the source writer takes it: notes that start and
// end together, at one velocity.
#pragma once

#include <array>
#include <cstdint>

namespace nuvor::import {

struct Chord {
  std::int64_t onset = 0;  // source ticks
  int gate = 0;            // source ticks it sounds
  int velocity = 64;
  int count = 0;
  std::array<std::uint8_t, 128> pitches{};  // ascending
};

}  // namespace nuvor::import
