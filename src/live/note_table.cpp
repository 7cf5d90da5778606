/*
 * Turns the events of one or more parts into notes with absolute ticks, then into a flat array of
 * numbers, and writes the JSON of what differs between two such arrays. begin_part puts the clock
 * back to 0, and each note or pause moves it on. finish has to run before encoded, which writes
 * each start as a distance from the note before and so relies on the order.
 */
#include "live/note_table.hpp"

#include <algorithm>
#include <charconv>

namespace nuvor {

namespace {

void append_number(std::string& out, std::int64_t value) {
  // A 64-bit value takes at most 19 digits and a sign, so 24 characters hold it and the conversion
  // can't run out of room.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

void NoteTable::begin_part(int part, std::int16_t transpose, bool keeps_tempo,
                           const EventPlace* places) {
  part_ = part;
  transpose_ = transpose;
  keeps_tempo_ = keeps_tempo;
  places_ = places;
  now_ = 0;
  // sounding_ holds indices into notes_, -1 for none. Clearing it keeps the new part from cutting
  // short the notes of the part before.
  sounding_.fill(-1);
}

void NoteTable::note(std::int16_t written, std::int16_t step, std::int16_t gate,
                     std::int16_t velocity, bool) {
  const int pitch = written + transpose_;
  if (pitch >= 0 && pitch <= 127 && gate > 0 && velocity > 0) {
    std::int64_t& slot = sounding_[static_cast<std::size_t>(pitch)];
    if (slot >= 0) {
      Note& earlier = notes_[static_cast<std::size_t>(slot)];
      // A pitch struck at tick 0 with a gate of 100 and again at 48 ends at 48; one whose end has
      // already passed keeps it, thanks to the min.
      if (earlier.start < now_) {
        earlier.end = std::min(earlier.end, now_);
      } else {
        earlier.dropped = true;  // it would last no time
      }
    }
    Note added{now_,
               now_ + gate,
               0,
               0,
               0,
               0,
               static_cast<std::uint8_t>(pitch),
               static_cast<std::uint8_t>(std::min<std::int16_t>(velocity, 127)),
               static_cast<std::uint8_t>(std::min(part_, 255)),
               false};
    if (places_ != nullptr) {
      added.line = places_->element.line;
      added.column = places_->element.column;
      if (places_->length.known()) {
        added.length_line = places_->length.line;
        added.length_column = places_->length.column;
      }
    }
    // An index rather than a pointer, because push_back may move the notes.
    slot = static_cast<std::int64_t>(notes_.size());
    notes_.push_back(added);
  }
  // Runs for notes left out above as well: one with no velocity or a pitch out of range still
  // takes up its time.
  now_ += step > 0 ? step : 0;
}

void NoteTable::tempo(std::int16_t tempo) {
  if (tempo < 4 || !keeps_tempo_) return;
  if (!tempos_.empty()) tempos_ += ',';
  append_number(tempos_, now_);
  tempos_ += ',';
  append_number(tempos_, tempo);
}

void NoteTable::finish() {
  // Stable, so notes that start together stay in the order they came in. Sorting makes the indices
  // in sounding_ stale, so further notes need a begin_part first.
  std::stable_sort(notes_.begin(), notes_.end(),
                   [](const Note& a, const Note& b) { return a.start < b.start; });
}

std::vector<std::int64_t> NoteTable::encoded() const {
  std::vector<std::int64_t> out;
  out.reserve(notes_.size() * kFields);
  std::int64_t start = 0;
  std::int64_t line = 0;
  for (const Note& note : notes_) {
    if (note.dropped) continue;
    out.insert(out.end(), {note.start - start, note.end - note.start, note.pitch, note.velocity,
                           note.line - line, note.column,
                           note.length_column > 0 ? note.length_line - note.line : 0,
                           note.length_column, note.part});
    // Moved on only by notes written out, so the differences stay right across a dropped one:
    // starts of 0, 48 and 96 go out as 0, 48 and 48.
    start = note.start;
    line = note.line;
  }
  return out;
}

std::string NoteTable::change_json(const std::vector<std::int64_t>* before,
                                   const std::vector<std::int64_t>& after) {
  const std::size_t count = after.size() / kFields;
  std::size_t from = 0;
  std::size_t kept_after = 0;
  long removed = -1;
  if (before != nullptr) {
    const std::size_t had = before->size() / kFields;
    const std::size_t shorter = std::min(had, count);
    auto same = [&](std::size_t a, std::size_t b) {
      return std::equal(before->begin() + static_cast<std::ptrdiff_t>(a * kFields),
                        before->begin() + static_cast<std::ptrdiff_t>((a + 1) * kFields),
                        after.begin() + static_cast<std::ptrdiff_t>(b * kFields));
    };
    while (from < shorter && same(from, from)) ++from;
    // The bound keeps the common tail from overlapping the common head. With two equal notes
    // before and three after, from is 2 and kept_after 0, so removed is 0 and one note is sent.
    while (kept_after < shorter - from && same(had - 1 - kept_after, count - 1 - kept_after)) {
      ++kept_after;
    }
    removed = static_cast<long>(had - from - kept_after);
  }
  std::string out = "{\"from\":" + std::to_string(from) +
                    ",\"removed\":" + std::to_string(removed) + ",\"notes\":[";
  // An estimate of the room needed; longer numbers just make the string grow.
  out.reserve(out.size() + (count - from - kept_after) * 24 + 2);
  for (std::size_t i = from * kFields; i < (count - kept_after) * kFields; ++i) {
    if (i > from * kFields) out += ',';
    append_number(out, after[i]);
  }
  out += "]}";
  return out;
}

}  // namespace nuvor
