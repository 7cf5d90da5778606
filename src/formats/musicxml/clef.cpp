/*
 * Picks a part's clef from the midpoint of its range, with drum parts and empty ranges settled
 * before the midpoint is taken.
 */
#include "formats/musicxml/clef.hpp"

namespace nuvor::musicxml {

namespace {

constexpr int kMiddleC = 60;
constexpr int kTrebleOctaveUp = 84;      // C6
constexpr int kTrebleTwoOctavesUp = 96;  // C7
constexpr int kBassOctaveDown = 36;      // C2
constexpr int kBassTwoOctavesDown = 24;  // C1

}  // namespace

Clef clef_for_range(int lowest, int highest, bool drums) {
  Clef clef;
  if (drums) {
    clef.sign = 'P';
    clef.line = 3;
    return clef;
  }
  if (lowest > highest) return clef;
  // Halves are dropped: 59 and 60 give 59, so the bass clef.
  const int middle = (lowest + highest) / 2;
  if (middle >= kMiddleC) {
    // The higher threshold is tested first, since 96 also passes the test for 84.
    if (middle >= kTrebleTwoOctavesUp) {
      clef.octave_change = 2;
    } else if (middle >= kTrebleOctaveUp) {
      clef.octave_change = 1;
    }
    return clef;
  }
  clef.sign = 'F';
  clef.line = 4;
  if (middle < kBassTwoOctavesDown) {
    clef.octave_change = -2;
  } else if (middle < kBassOctaveDown) {
    clef.octave_change = -1;
  }
  return clef;
}

}  // namespace nuvor::musicxml
