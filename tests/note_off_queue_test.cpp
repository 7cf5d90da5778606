// The queue of note-offs against the plain answer: a scan of every pitch
// for the earliest due time, ties going to the lowest pitch.
#include "formats/midi/note_off_queue.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

namespace nuvor {
namespace {

constexpr std::int64_t kOff = -1;

struct Scan {
  std::array<std::int64_t, 128> due;
  Scan() { due.fill(kOff); }
  int first() const {
    int best = -1;
    for (int p = 0; p < 128; ++p) {
      if (due[p] != kOff && (best < 0 || due[p] < due[best])) best = p;
    }
    return best;
  }
};

TEST(NoteOffQueue, AgreesWithAScanOfEveryPitch) {
  std::mt19937 random(17);
  NoteOffQueue queue;
  Scan scan;
  for (int step = 0; step < 200000; ++step) {
    const auto pitch = static_cast<std::uint8_t>(random() % 128);
    // Few distinct times, so that ties are common.
    const std::int64_t time = static_cast<std::int64_t>(random() % 64);
    switch (random() % 3) {
      case 0:
      case 1:
        queue.set(pitch, time);
        scan.due[pitch] = time;
        break;
      default:
        if (!queue.empty()) {
          scan.due[queue.first_pitch()] = kOff;
          queue.pop();
        }
    }
    const int expected = scan.first();
    ASSERT_EQ(queue.empty(), expected < 0);
    if (expected >= 0) {
      ASSERT_EQ(queue.first_pitch(), expected) << "step " << step;
      ASSERT_EQ(queue.first_time(), scan.due[expected]);
    }
    ASSERT_EQ(queue.contains(pitch), scan.due[pitch] != kOff);
  }
}

}  // namespace
}  // namespace nuvor
