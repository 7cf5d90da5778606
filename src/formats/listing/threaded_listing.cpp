#include "formats/listing/threaded_listing.hpp"

#include <cstring>

#include "formats/listing/event_lines.hpp"

namespace nuvor {

namespace {

// A record is a kind byte and the event's numbers, two bytes each, or one
// each in the short forms of notes and pauses; quoted text carries its
// length and its bytes.
enum Kind : char {
  kNoteFlat,        // note, step, gate, velocity; flat names
  kNoteSharp,       // the same with sharp names
  kSmallNoteFlat,   // the same four, each from 0 to 255 and one byte long
  kSmallNoteSharp,  // the same with sharp names
  kPause,           // step, gate
  kSmallPause,      // the same two, each one byte
  kBar,             // number, ticks
  kKeyFlats,        // count
  kKeySharps,       // count
  kTime,            // numerator, denominator
  kVolume,          // velocity
  kTempo,           // tempo
  kText,            // length, then the bytes
};

constexpr std::size_t kNumberSize = sizeof(std::int16_t);
constexpr std::size_t kTextHead = 1 + kNumberSize;

// Nearly every number of a note or pause lies from 0 to 255: such records
// keep to a byte a number, so that the ring of records holds nearly twice
// as many events and the listing's thread reads half the bytes.
inline bool all_small(auto... numbers) {
  return ((static_cast<std::uint16_t>(numbers) | ...) & 0xFF00u) == 0;
}

// The records that write_lines formats itself.
inline bool is_event_line(char kind) {
  return kind == kSmallNoteFlat || kind == kSmallNoteSharp || kind == kSmallPause ||
         kind == kNoteFlat || kind == kNoteSharp || kind == kPause || kind == kBar;
}

inline char* put(char* at, std::int16_t value) {
  std::memcpy(at, &value, kNumberSize);
  return at + kNumberSize;
}

inline std::int16_t take_small(const char*& at) {
  return static_cast<unsigned char>(*at++);
}

inline std::int16_t take(const char*& at) {
  std::int16_t value;
  std::memcpy(&value, at, kNumberSize);
  at += kNumberSize;
  return value;
}

// The line of a note or pause record whose numbers start at `at` and are
// read by `take_number`, one after the other; `at` ends past the record.
template <std::int16_t (*take_number)(const char*&)>
[[gnu::always_inline]] inline char* note_line_of(char* p, const char*& at, bool sharp_names) {
  const std::int16_t note = take_number(at);
  const std::int16_t step = take_number(at);
  const std::int16_t gate = take_number(at);
  const std::int16_t velocity = take_number(at);
  return format_note_line(p, note, step, gate, velocity, sharp_names);
}

template <std::int16_t (*take_number)(const char*&)>
[[gnu::always_inline]] inline char* pause_line_of(char* p, const char*& at) {
  const std::int16_t step = take_number(at);
  return format_pause_line(p, step, take_number(at));
}

}  // namespace

ThreadedListing::ThreadedListing(ByteSink& file)
    : text_(file),
      lines_(text_),
      hand_off_(
          kBlockSize, kBlockCount,
          [this](const char* records, std::size_t size) { write_lines(records, size); },
          // The last lines go out from the listing's thread as it ends,
          // not from the compile's once it has waited for that.
          [this] { text_.flush(); }) {}

template <typename... Numbers>
void ThreadedListing::record(char kind, Numbers... numbers) {
  constexpr std::size_t size = 1 + sizeof...(numbers) * kNumberSize;
  char* at = hand_off_.claim(size);
  *at++ = kind;
  ((at = put(at, numbers)), ...);
  hand_off_.commit(size);
}

template <typename... Numbers>
void ThreadedListing::record_small(char kind, Numbers... numbers) {
  constexpr std::size_t size = 1 + sizeof...(numbers);
  char* at = hand_off_.claim(size);
  *at++ = kind;
  ((*at++ = static_cast<char>(numbers)), ...);
  hand_off_.commit(size);
}

void ThreadedListing::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                           std::int16_t velocity, bool sharp_names) {
  if (all_small(note, step, gate, velocity)) {
    record_small(sharp_names ? kSmallNoteSharp : kSmallNoteFlat, note, step, gate, velocity);
  } else {
    record(sharp_names ? kNoteSharp : kNoteFlat, note, step, gate, velocity);
  }
}

void ThreadedListing::pause(std::int16_t step, std::int16_t gate) {
  if (all_small(step, gate)) {
    record_small(kSmallPause, step, gate);
  } else {
    record(kPause, step, gate);
  }
}

void ThreadedListing::bar(std::int16_t number, std::int16_t ticks) {
  record(kBar, number, ticks);
}

void ThreadedListing::key_signature(std::int16_t count, bool sharps) {
  record(sharps ? kKeySharps : kKeyFlats, count);
}

void ThreadedListing::time_signature(std::int16_t numerator, std::int16_t denominator) {
  record(kTime, numerator, denominator);
}

void ThreadedListing::volume(std::int16_t velocity) {
  record(kVolume, velocity);
}

void ThreadedListing::tempo(std::int16_t tempo) {
  record(kTempo, tempo);
}

void ThreadedListing::quoted_text(std::string_view bytes) {
  // Text longer than a block goes in several records.
  constexpr std::size_t kMostPerRecord = 1024;
  while (!bytes.empty()) {
    const std::size_t n = bytes.size() < kMostPerRecord ? bytes.size() : kMostPerRecord;
    char* const start = hand_off_.claim(kTextHead + n);
    *start = kText;
    std::memcpy(put(start + 1, static_cast<std::int16_t>(n)), bytes.data(), n);
    hand_off_.commit(kTextHead + n);
    bytes.remove_prefix(n);
  }
}

void ThreadedListing::write_lines(const char* records, std::size_t size) {
  const char* at = records;
  const char* const end = records + size;
  while (at < end) {
    // Notes, pauses and bars, nearly every record, go straight into the
    // text buffer a batch of lines at a time; the others go through the
    // listing writer.
    char* const start = text_.claim(kBatchLines * kMaxEventLine);
    char* p = start;
    for (int lines = 0; lines < kBatchLines && at < end; ++lines) {
      const char kind = *at;
      if (kind == kSmallNoteFlat || kind == kSmallNoteSharp) {
        p = note_line_of<take_small>(p, ++at, kind == kSmallNoteSharp);
      } else if (kind == kSmallPause) {
        p = pause_line_of<take_small>(p, ++at);
      } else if (kind == kNoteFlat || kind == kNoteSharp) {
        p = note_line_of<take>(p, ++at, kind == kNoteSharp);
      } else if (kind == kPause) {
        p = pause_line_of<take>(p, ++at);
      } else if (kind == kBar) {
        ++at;
        const std::int16_t number = take(at);
        p = format_bar_line(p, number, take(at));
      } else {
        break;
      }
    }
    text_.commit(static_cast<std::size_t>(p - start));
    if (at < end && !is_event_line(*at)) at = write_other_line(at);
  }
}

const char* ThreadedListing::write_other_line(const char* at) {
  const char kind = *at++;
  switch (kind) {
    case kKeyFlats:
    case kKeySharps:
      lines_.key_signature(take(at), kind == kKeySharps);
      break;
    case kTime: {
      const std::int16_t numerator = take(at);
      lines_.time_signature(numerator, take(at));
      break;
    }
    case kVolume:
      lines_.volume(take(at));
      break;
    case kTempo:
      lines_.tempo(take(at));
      break;
    case kText: {
      const auto n = static_cast<std::size_t>(take(at));
      lines_.quoted_text(std::string_view(at, n));
      at += n;
      break;
    }
  }
  return at;
}

bool ThreadedListing::finish() {
  hand_off_.finish();  // the text is flushed once the last record is written
  return !text_.failed();
}

}  // namespace nuvor
