// The events as JSON Lines, for other programs: a first line that names the
// format, then one object a line per event in the order of the listing, each
// with its time in ticks and seconds and the place in the source that made
// it. The fields are described in docs/events-json.md.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/source_place.hpp"
#include "io/text_writer.hpp"
#include "output/event_sink.hpp"

namespace nuvor {

// The start of the first line, by which an existing file is known as one of these.
inline constexpr std::string_view kJsonEventsMark = "{\"format\":\"nuvor-events\"";

// Seconds at the tempo in force, as the MIDI file plays them: 120 quarter
// notes a minute until the first tempo, and a tempo below 4 (which MIDI
// leaves out) keeps the one before. Steps of 0 or less take no time.
class PlayingClock {
 public:
  explicit PlayingClock(std::int16_t whole_ticks) : whole_ticks_(whole_ticks > 0 ? whole_ticks : 192) {}
  void advance(std::int16_t step) {
    if (step <= 0) return;
    ticks_ += step;
    seconds_ += static_cast<double>(step) * 240.0 / (static_cast<double>(whole_ticks_) * tempo_);
  }
  void set_tempo(std::int16_t tempo) {
    if (tempo >= 4) tempo_ = tempo;
  }
  std::int64_t ticks() const { return ticks_; }
  double seconds() const { return seconds_; }

 private:
  std::int16_t whole_ticks_;
  std::int16_t tempo_ = 120;
  std::int64_t ticks_ = 0;
  double seconds_ = 0;
};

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
