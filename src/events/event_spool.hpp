// A compile's events kept for a second look, in a temporary file rather
// than in memory: the piano roll must know the piece's pitch range and
// length before it draws its first line, and a source read once (standard
// input, a pipe) cannot be compiled again. The events go in as they come;
// replay() hands them, in the same order, to another sink. A spool made
// with the compile's event place keeps each event's place beside it, and
// sets it again before handing the event on. A spool may also be replayed
// in turns (replay_while): each turn goes on from the first event the one
// before it kept back, so that several spools can be read side by side.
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

  // Hands events on, from where the last turn stopped, for as long as
  // `more()` says yes before each; the event it refused is the first of the
  // next turn. False when the temporary file failed.
  template <typename More>
  bool replay_while(EventSink& sink, More more, EventPlace* places = nullptr) {
    while (held_ || take_next()) {
      if (!more()) return true;
      hand_on_held(sink, places);
    }
    return !file_.failed() && !broken_;
  }

 private:
  friend class event_records::EventRecorder<EventSpool>;
  void record(char kind, std::int16_t a = 0, std::int16_t b = 0, std::int16_t c = 0,
              std::int16_t d = 0);
  void record_text(std::string_view bytes);

  // The next record of a replay in turns, read and not yet handed on.
  bool take_next();
  void hand_on_held(EventSink& sink, EventPlace* places);
  bool take(char* into, std::size_t size);

  const EventPlace* places_;
  SpillFile file_;
  bool reading_ = false;
  bool held_ = false;
  bool broken_ = false;  // a record ended before its bytes did
  char record_[event_records::kRecordSize] = {};
  EventPlace place_;
  char text_[event_records::kMostText] = {};
};

}  // namespace nuvor
