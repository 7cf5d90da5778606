// The events as JSON Lines, for other programs: a first line that names the
// format, then one object a line per event in the order of the listing, each
// with its time in ticks and seconds and the place in the source that made
// it. The fields are described in docs/events-json.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "events/playing_clock.hpp"
#include "events/tempo_map.hpp"
#include "io/source_place.hpp"
#include "io/spill_file.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

// The start of the first line, by which an existing file is known as one of these.
inline constexpr std::string_view kJsonEventsMark = "{\"format\":\"nuvor-events\"";

// `text` as a JSON string, quotes and all.
std::string json_quoted(std::string_view text);

class JsonEventsWriter final : public EventSink {
 public:
  // `place` is where the compile leaves each event's place (its
  // event_place setting).
  JsonEventsWriter(TextWriter& out, std::int16_t whole_ticks, const EventPlace& place);
  // The events of a piece of several parts: the first line also lists the
  // parts (`parts_field`, the text of its "parts" array), and every event
  // says whose it is, once set_part() has named it.
  JsonEventsWriter(TextWriter& out, std::int16_t whole_ticks, const EventPlace& place,
                   std::string_view parts_field);
  // The events that follow are part `number`'s (from 1), from `source`; the
  // part starts at the beginning of the piece. With `tempos` (the first
  // part's, which the piece plays at), its seconds follow those rather than
  // its own tempo lines, each step at the tempo where it starts. A part of
  // several voices gives each voice's events in turn, `voice` (1 to 4)
  // saying whose they are; 0 for a part of one voice, whose events say none.
  void set_part(int number, std::string_view source, const TempoMap* tempos = nullptr,
                int voice = 0);
  // The events that follow, until the next call, come from a turn of the
  // part's form: `section` played for the `pass`-th time, from `source`
  // (where their lines and columns point). The clock runs on.
  void set_turn(std::string_view source, std::string_view section, int pass);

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
  void text_bytes(std::string_view bytes, bool more_follows);
  void drain_pending(std::string_view& bytes, bool more_follows);
  void write_text_escaped(std::string_view sequence);
  void write_exact_bytes();

  TextWriter& out_;
  const EventPlace& place_;
  PlayingClock clock_;
  std::int16_t whole_ticks_;
  bool in_text_ = false;
  // The start of a UTF-8 character that the last piece of text cut.
  std::array<char, 4> pending_{};
  std::size_t pending_len_ = 0;
  // Every byte of the text, for the "bytes" field of a text that was not
  // all UTF-8; held in a temporary file, whatever its length.
  SpillFile exact_;
  bool replaced_ = false;
  int part_ = 0;
  int voice_ = 0;            // 0 for a part of one voice
  std::string part_fields_;  // ',"part":N,"source":"..."' with the turn's fields, or empty
  const TempoMap* tempos_ = nullptr;
  std::size_t tempo_cursor_ = 0;
};

}  // namespace nuvor
