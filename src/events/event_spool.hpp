// A compile's events kept for a second look, in a temporary file rather
// than in memory: the piano roll must know the piece's pitch range and
// length before it draws its first line, and a source read once (standard
// input, a pipe) cannot be compiled again. The events go in as they come;
// replay() hands them, in the same order, to another sink. A spool made
// with the compile's event place keeps each event's place beside it, and
// sets it again before handing the event on.
#pragma once

#include <cstdint>
#include <string_view>

#include "events/event_records.hpp"
#include "io/source_place.hpp"
#include "io/spill_file.hpp"

namespace nuvor {

class EventSpool final : public event_records::EventRecorder<EventSpool> {
 public:
  // `places`: where the compile leaves the place of the event being
  // written, or nullptr when places are not kept.
  explicit EventSpool(const EventPlace* places = nullptr) : places_(places) {}

  // Hands every event kept to `sink`, first setting `places` to the event's
  // place when the spool keeps them. False when the temporary file failed
  // (some events are then lost); call once, after the compile.
  bool replay(EventSink& sink, EventPlace* places = nullptr);

 private:
  friend class event_records::EventRecorder<EventSpool>;
  void record(char kind, std::int16_t a = 0, std::int16_t b = 0, std::int16_t c = 0,
              std::int16_t d = 0);
  void record_text(std::string_view bytes);

  const EventPlace* places_;
  SpillFile file_;
};

}  // namespace nuvor
