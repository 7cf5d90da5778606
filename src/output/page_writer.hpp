// A page that plays the piece and follows it in its text: one HTML file with
// the source text (numbered lines), the piano roll, play and pause buttons
// and a position slider. While it plays, a playhead moves over the roll and
// the element sounding now is lit in the text; a click on a note of the roll
// or on an element of the text plays from there. Everything the page needs
// is inside it, except the audio file it may name (then that file is its
// clock and its sound; without one it plays the notes on the browser's own
// synthesizer, and follows them even where there is none).
//
// The events are written into the page as they come, and the text at the
// end, read again from the source, so memory does not grow with the piece.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/source_place.hpp"
#include "io/text_writer.hpp"
#include "output/compiler_diagnostics.hpp"
#include "output/event_sink.hpp"
#include "output/playing_clock.hpp"

namespace nuvor {

// The comment on the page's second line: it tells nvs2mid that a file is one
// of its pages, which it may replace.
inline constexpr std::string_view kPageMark = "<!-- page written by nvs2mid -->";

class PageWriter final : public EventSink {
 public:
  // `place` is the compile's event_place; `title` names the piece; `audio`
  // is the audio file's name as the page reaches it (beside it), or empty.
  PageWriter(TextWriter& out, std::int16_t whole_ticks, const EventPlace& place,
             std::string_view title, std::string_view audio);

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
  void quoted_text(std::string_view) override {}
  void quoted_text_end() override;

  // Writes the text, line by line from `source`, and the rest of the page.
  void finish(SourceLines& source);

 private:
  // `["KIND",TICK,SECONDS,LINE,COLUMN`; the caller adds fields and ends it.
  void begin(char kind);
  void end() { out_.write("],\n"); }
  void seconds(double value);
  void setting(std::string_view label, std::int64_t value, std::string_view after = {});
  // A JavaScript string that is safe inside a script element.
  void string(std::string_view text);

  TextWriter& out_;
  const EventPlace& place_;
  PlayingClock clock_;
  std::string audio_;
};

}  // namespace nuvor
