// The notes whose note-on is written, ordered by when their note-off is due
// (ties by pitch, lowest first): a binary heap over at most 128 pitches that
// knows where each pitch stands, so the next note-off is found at once and
// a note cut short by a new start of its pitch moves up in a few steps,
// instead of every pitch being looked at for every note-off time.
#pragma once

#include <array>
#include <cstdint>

namespace nuvor {

class NoteOffQueue {
 public:
  static constexpr int kPitches = 128;

  NoteOffQueue() { place_.fill(kAbsent); }

  bool empty() const { return size_ == 0; }
  // The pitch due first and its time; only when not empty().
  std::uint8_t first_pitch() const { return heap_[0]; }
  std::int64_t first_time() const { return due_[heap_[0]]; }

  bool contains(std::uint8_t pitch) const { return place_[pitch] != kAbsent; }
  std::int64_t due(std::uint8_t pitch) const { return due_[pitch]; }

  // Sets when the note-off of `pitch` is due, whether it is queued or not.
  void set(std::uint8_t pitch, std::int64_t time);
  // Takes the first pitch off the queue.
  void pop();

 private:
  static constexpr std::uint8_t kAbsent = 0xFF;

  bool before(std::uint8_t a, std::uint8_t b) const {
    return due_[a] < due_[b] || (due_[a] == due_[b] && a < b);
  }
  void sift_up(int at);
  void sift_down(int at);
  void put_at(int at, std::uint8_t pitch) {
    heap_[static_cast<std::size_t>(at)] = pitch;
    place_[pitch] = static_cast<std::uint8_t>(at);
  }

  std::array<std::int64_t, kPitches> due_{};
  std::array<std::uint8_t, kPitches> heap_{};
  std::array<std::uint8_t, kPitches> place_{};  // index in heap_, or kAbsent
  int size_ = 0;
};

}  // namespace nuvor
