/*
 * Stores the events of a piece as compact binary records in a spool file and later plays them
 * back, in the same order, into an EventSink. The event methods pack their arguments through
 * record(), and replay() reads each record and makes the matching call. Nothing in the file tells
 * whether places were kept, so places_ must be null or set alike for the writing and the replay.
 */
#include "output/event_spool.hpp"

#include <cstring>

namespace nuvor {

namespace {

// A record: its kind, then four numbers of two bytes each; quoted text
// carries its length as the first number and its bytes after the record.
// When places are kept, the event's place follows the record: the
// element's line and column, then the length's, four bytes each.
enum Kind : char {
  // Notes and key signatures have two kinds each, which carry the sharp or flat choice; a note
  // already fills all four numbers.
  kNoteFlat,
  kNoteSharp,
  kPause,
  kBar,
  kKeyFlats,
  kKeySharps,
  kTime,
  kVolume,
  kTempo,
  kText,
  kTextEnd,
  kTupletBegin,
  kTupletEnd,
};

// One byte of kind and eight of numbers, 9 in all; a kept place adds 16.
constexpr std::size_t kRecordSize = 1 + 4 * sizeof(std::int16_t);
constexpr std::size_t kPlaceSize = 4 * sizeof(std::uint32_t);
// Must fit the record's 16-bit length, and is also the size of replay's text buffer.
constexpr std::size_t kMostText = 1024;  // bytes of quoted text per record

std::int16_t number_at(const char* record, int index) {
  std::int16_t value;
  // The numbers start at odd addresses, right after the kind byte, so they are copied out rather
  // than read through a pointer.
  std::memcpy(&value, record + 1 + index * sizeof value, sizeof value);
  return value;
}

}  // namespace

void EventSpool::record(char kind, std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d) {
  char bytes[kRecordSize];
  bytes[0] = kind;
  const std::int16_t numbers[4] = {a, b, c, d};
  std::memcpy(bytes + 1, numbers, sizeof numbers);
  file_.append(bytes, sizeof bytes);
  if (places_ == nullptr) return;
  // The place is copied as it stands now, so it has to be set before the event is recorded.
  const std::uint32_t place[4] = {places_->element.line, places_->element.column,
                                  places_->length.line, places_->length.column};
  file_.append(reinterpret_cast<const char*>(place), sizeof place);
}

void EventSpool::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                      std::int16_t velocity, bool sharp_names) {
  record(sharp_names ? kNoteSharp : kNoteFlat, note, step, gate, velocity);
}
void EventSpool::pause(std::int16_t step, std::int16_t gate) {
  record(kPause, step, gate);
}
void EventSpool::bar(std::int16_t number, std::int16_t ticks) {
  record(kBar, number, ticks);
}
void EventSpool::key_signature(std::int16_t count, bool sharps) {
  record(sharps ? kKeySharps : kKeyFlats, count);
}
void EventSpool::time_signature(std::int16_t numerator, std::int16_t denominator) {
  record(kTime, numerator, denominator);
}
void EventSpool::volume(std::int16_t velocity) {
  record(kVolume, velocity);
}
void EventSpool::tempo(std::int16_t tempo) {
  record(kTempo, tempo);
}
void EventSpool::quoted_text_end() {
  record(kTextEnd);
}
void EventSpool::tuplet_begin(std::int16_t count, std::int16_t span) {
  record(kTupletBegin, count, span);
}
void EventSpool::tuplet_end() {
  record(kTupletEnd);
}

void EventSpool::quoted_text(std::string_view bytes) {
  // Long text is split: 2500 bytes become records of 1024, 1024 and 452. Empty text writes nothing
  // here, and only quoted_text_end marks it.
  while (!bytes.empty()) {
    const std::size_t n = bytes.size() < kMostText ? bytes.size() : kMostText;
    record(kText, static_cast<std::int16_t>(n));
    file_.append(bytes.data(), n);
    bytes.remove_prefix(n);
  }
}

bool EventSpool::replay(EventSink& sink, EventPlace* places) {
  if (!file_.start_reading()) return false;
  char record[kRecordSize];
  char text[kMostText];
  // Reads exactly `size` bytes, across the spool's pieces.
  const auto take = [this](char* into, std::size_t size) {
    while (size != 0) {
      const std::size_t n = file_.read(into, size);
      // A read may give fewer bytes than asked, so only 0 ends the attempt.
      if (n == 0) return false;
      into += n;
      size -= n;
    }
    return true;
  };
  while (take(record, sizeof record)) {
    if (places_ != nullptr) {
      std::uint32_t place[4];
      // The place is read even when the caller wants none, or the next record would start in the
      // wrong spot.
      if (!take(reinterpret_cast<char*>(place), kPlaceSize)) return false;
      // Set before the sink is called, so a sink that looks at the place sees that of the event it
      // is given.
      if (places != nullptr) *places = {{place[0], place[1]}, {place[2], place[3]}};
    }
    const auto n = [&](int index) { return number_at(record, index); };
    switch (record[0]) {
      case kNoteFlat:
      case kNoteSharp:
        sink.note(n(0), n(1), n(2), n(3), record[0] == kNoteSharp);
        break;
      case kPause:
        sink.pause(n(0), n(1));
        break;
      case kBar:
        sink.bar(n(0), n(1));
        break;
      case kKeyFlats:
      case kKeySharps:
        sink.key_signature(n(0), record[0] == kKeySharps);
        break;
      case kTime:
        sink.time_signature(n(0), n(1));
        break;
      case kVolume:
        sink.volume(n(0));
        break;
      case kTempo:
        sink.tempo(n(0));
        break;
      case kText: {
        const auto size = static_cast<std::size_t>(n(0));
        // The text follows the place, as record() writes both before the bytes are appended.
        if (!take(text, size)) return false;
        sink.quoted_text(std::string_view(text, size));
        break;
      }
      case kTextEnd:
        sink.quoted_text_end();
        break;
      case kTupletBegin:
        sink.tuplet_begin(n(0), n(1));
        break;
      case kTupletEnd:
        sink.tuplet_end();
        break;
    }
  }
  // The loop ends alike when the records run out and when a read fails, so the file is asked which
  // it was.
  return !file_.failed();
}

}  // namespace nuvor
