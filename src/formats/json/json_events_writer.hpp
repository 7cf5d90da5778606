// The events as JSON Lines, for other programs: a first line that names the
// format, then one object a line per event in the order of the listing, each
// with its time in ticks and seconds and the place in the source that made
// it. The fields are described in docs/events-json.md.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/event_sink.hpp"
#include "events/playing_clock.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

// The start of the first line, by which an existing file is known as one of these.
inline constexpr std::string_view kJsonEventsMark = "{\"format\":\"nuvor-events\"";

class JsonEventsWriter final : public EventSink {
 public:
  // `place` is where the compile leaves each event's place (its
  // event_place setting).
  JsonEventsWriter(TextWriter& out, std::int16_t whole_ticks, const EventPlace& place);

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t gate) override;
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t velocity) override;
  void tempo(std::int16_t tempo) override;
  // The tones of a tuplet come as notes and pauses of their own.
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view bytes) override;
  void quoted_text_end() override;

 private:
  // `{"event":"KIND","tick":T,"seconds":S,"line":L,"column":C`; the caller
  // adds its fields and ends the line.
  void begin(std::string_view kind);
  void field(std::string_view name, std::int64_t value);
  void length_place();
  void end();

  TextWriter& out_;
  const EventPlace& place_;
  PlayingClock clock_;
  bool in_text_ = false;
};

}  // namespace nuvor
