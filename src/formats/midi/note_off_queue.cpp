/*
 * Keeps the queued pitches in a binary heap with the earliest due at index 0. Each placement goes
 * through put_at, so place_ follows heap_ and a queued pitch is found without a search. set
 * changes due_ before it sifts, because the comparisons read it.
 */
#include "formats/midi/note_off_queue.hpp"

namespace nuvor {

void NoteOffQueue::set(std::uint8_t pitch, std::int64_t time) {
  if (!contains(pitch)) {
    due_[pitch] = time;
    put_at(size_, pitch);
    sift_up(size_++);
    return;
  }
  const bool earlier = time < due_[pitch];
  due_[pitch] = time;
  if (earlier) {
    sift_up(place_[pitch]);
  } else {
    sift_down(place_[pitch]);
  }
}

void NoteOffQueue::pop() {
  // Needs a queue that is not empty. The mark comes first, as put_at below overwrites heap_[0].
  place_[heap_[0]] = kAbsent;
  if (--size_ == 0) return;
  put_at(0, heap_[static_cast<std::size_t>(size_)]);
  sift_down(0);
}

void NoteOffQueue::sift_up(int at) {
  const std::uint8_t pitch = heap_[static_cast<std::size_t>(at)];
  while (at > 0) {
    const int parent = (at - 1) / 2;
    const std::uint8_t above = heap_[static_cast<std::size_t>(parent)];
    if (!before(pitch, above)) break;
    put_at(at, above);
    at = parent;
  }
  put_at(at, pitch);
}

void NoteOffQueue::sift_down(int at) {
  // The pitch is held aside while smaller children move up into the gap.
  const std::uint8_t pitch = heap_[static_cast<std::size_t>(at)];
  for (;;) {
    int child = 2 * at + 1;
    if (child >= size_) break;
    const auto left = heap_[static_cast<std::size_t>(child)];
    if (child + 1 < size_ && before(heap_[static_cast<std::size_t>(child + 1)], left)) ++child;
    const std::uint8_t below = heap_[static_cast<std::size_t>(child)];
    if (!before(below, pitch)) break;
    put_at(at, below);
    at = child;
  }
  put_at(at, pitch);
}

}  // namespace nuvor
