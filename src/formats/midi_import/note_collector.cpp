/*
 * Pairs note starts with their ends and hands the notes on by onset, then pitch. Each pitch has
 * one sounding slot; end_note moves it into the sorted ended_ list, and release passes on the
 * front of that list once nothing earlier can still come. Events must arrive in time order, with
 * finish last.
 */
#include "formats/midi_import/note_collector.hpp"

#include <algorithm>
#include <limits>

namespace nuvor::import {

void NoteCollector::end_note(int pitch, std::int64_t time) {
  Sounding& s = sounding_[static_cast<std::size_t>(pitch)];
  if (!s.on) return;
  s.on = false;
  --sounding_count_;
  Note note{s.onset, std::max(time, s.onset), static_cast<std::uint8_t>(pitch), s.velocity};
  const auto at =
      std::upper_bound(ended_.begin(), ended_.end(), note, [](const Note& a, const Note& b) {
        return a.onset != b.onset ? a.onset < b.onset : a.pitch < b.pitch;
      });
  ended_.insert(at, note);
}

// Hands on every ended note that no sounding note started before, and that
// starts before `now` (a note starting at `now` may still get a partner).
void NoteCollector::release(std::int64_t now) {
  std::int64_t first_sounding = std::numeric_limits<std::int64_t>::max();
  if (sounding_count_ > 0) {
    for (int p = 0; p < 128; ++p) {
      Sounding& s = sounding_[static_cast<std::size_t>(p)];
      if (!s.on) continue;
      // A note found sounding too long is ended here, so that it no longer holds back the notes
      // after it.
      if (now - s.onset > longest_) {
        ++cut_;
        end_note(p, s.onset + longest_);
        continue;
      }
      first_sounding = std::min(first_sounding, s.onset);
    }
  }
  std::size_t n = 0;
  // A note from 10 to 20 waits here while one begun at 0 still sounds.
  while (n < ended_.size() && ended_[n].onset < now && ended_[n].onset < first_sounding) {
    out_.note(ended_[n]);
    ++n;
  }
  ended_.erase(ended_.begin(), ended_.begin() + static_cast<std::ptrdiff_t>(n));
}

void NoteCollector::note_on(std::int64_t time, int pitch, int velocity) {
  if (velocity == 0) return note_off(time, pitch);
  release(time);
  // A pitch that starts again while sounding ends its old note first, as the slot is about to be
  // overwritten.
  end_note(pitch, time);
  Sounding& s = sounding_[static_cast<std::size_t>(pitch)];
  s = Sounding{time, static_cast<std::uint8_t>(velocity), true};
  ++sounding_count_;
}

void NoteCollector::note_off(std::int64_t time, int pitch) {
  end_note(pitch, time);
  release(time);
}

void NoteCollector::finish(std::int64_t time) {
  for (int p = 0; p < 128; ++p) end_note(p, time);
  // Nothing sounds any more, so the greatest time lets the whole list go.
  release(std::numeric_limits<std::int64_t>::max());
}

}  // namespace nuvor::import
