// Events written down as records of a few bytes, to be handed to a sink
// later (a temporary file, another thread): a kind byte, then four numbers
// of two bytes each; quoted text carries its size as the first number and
// its bytes right after the record, at most kMostText of them a record.
// EventRecorder turns each event into a record for the class that stores
// them; hand_on() turns a record back into the event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/event_sink.hpp"

namespace nuvor::event_records {

enum Kind : char {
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

constexpr std::size_t kRecordSize = 1 + 4 * sizeof(std::int16_t);
constexpr std::size_t kMostText = 1024;

inline void encode(char* into, char kind, std::int16_t a, std::int16_t b, std::int16_t c,
                   std::int16_t d) {
  into[0] = kind;
  const std::int16_t numbers[4] = {a, b, c, d};
  std::memcpy(into + 1, numbers, sizeof numbers);
}

inline std::int16_t number_at(const char* record, int index) {
  std::int16_t value;
  std::memcpy(&value, record + 1 + index * static_cast<int>(sizeof value), sizeof value);
  return value;
}

// The bytes of quoted text after `record`: 0 for every other kind.
inline std::size_t text_size(const char* record) {
  return record[0] == kText ? static_cast<std::size_t>(number_at(record, 0)) : 0;
}

// Hands the event of `record` to `sink`; `text` holds the bytes of a text
// record.
void hand_on(const char* record, const char* text, EventSink& sink);

// Every event as a record, passed to Store::record(kind, a, b, c, d) and,
// for quoted text, Store::record_text(bytes) with at most kMostText bytes.
template <typename Store>
class EventRecorder : public EventSink {
 public:
  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) final {
    store().record(sharp_names ? kNoteSharp : kNoteFlat, note, step, gate, velocity);
  }
  void pause(std::int16_t step, std::int16_t gate) final { store().record(kPause, step, gate); }
  void bar(std::int16_t number, std::int16_t ticks) final { store().record(kBar, number, ticks); }
  void key_signature(std::int16_t count, bool sharps) final {
    store().record(sharps ? kKeySharps : kKeyFlats, count);
  }
  void time_signature(std::int16_t numerator, std::int16_t denominator) final {
    store().record(kTime, numerator, denominator);
  }
  void volume(std::int16_t velocity) final { store().record(kVolume, velocity); }
  void tempo(std::int16_t tempo) final { store().record(kTempo, tempo); }
  void quoted_text(std::string_view bytes) final {
    while (!bytes.empty()) {
      const std::size_t n = bytes.size() < kMostText ? bytes.size() : kMostText;
      store().record_text(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
  }
  void quoted_text_end() final { store().record(kTextEnd); }
  void tuplet_begin(std::int16_t count, std::int16_t span) final {
    store().record(kTupletBegin, count, span);
  }
  void tuplet_end() final { store().record(kTupletEnd); }

 private:
  Store& store() { return static_cast<Store&>(*this); }
};

}  // namespace nuvor::event_records
