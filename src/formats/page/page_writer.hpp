// The piece as one page that plays and follows it: the piano roll, the
// source text with line numbers, and play, pause and a position slider. The
// page holds everything it needs (styles, script, the roll as inline SVG)
// and fetches nothing. While it plays, a playhead moves over the roll and
// the elements of the text that sound now are marked; a click on a note of
// the roll or on an element of the text plays from there. The page sounds
// the sound file written beside it when there is one, and otherwise sounds
// the notes itself through the browser's Web Audio.
//
// The roll is drawn from the compile's events (nvs2mid replays them once the
// piece is measured); the text follows, from a copy of the source kept as
// the compile read it, and the script ties the two together by the line
// and column each note carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/event_sink.hpp"
#include "formats/page/page_reports.hpp"
#include "formats/roll/piano_roll_writer.hpp"
#include "formats/roll/roll_pictures.hpp"
#include "io/byte_io.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

// The comment on a page's second line: it tells nvs2mid that a file is one
// of its pages, which it may replace.
inline constexpr std::string_view kPageMark = "<!-- page written by nvs2mid -->";

// A turn of a part's form as its page lists it.
struct PageTurn {
  std::string_view section;
  int pass = 1;            // the how-many-th time the section plays
  int times = 1;           // how often the section plays in the whole form
  std::int64_t tick = -1;  // where it starts to sound; -1 when it sounds nothing on the page
  std::size_t text = 0;    // which of the part's texts it reads, from 0
};

class PageWriter final : public EventSink {
 public:
  // Writes the page's head and opens its roll. `title` names the piece;
  // `places` is where the compile leaves the place of each event; `sound`
  // names the sound file the page plays, relative to the page ("" for
  // none: the page then sounds the notes itself).
  PageWriter(TextWriter& out, std::string_view title, std::int16_t whole_ticks,
             const PieceExtent& extent, const EventPlace* places, std::string_view sound = {});
  // The page of a piece of several parts: the roll draws each part in its
  // colour (roll().begin_part() before each part's compile, end_part()
  // after), and the text of each part follows, one at a time on view.
  PageWriter(TextWriter& out, std::string_view title, std::int16_t whole_ticks,
             const PieceExtent& extent, const EventPlace* places, std::string_view sound,
             std::span<const RollPart> parts);
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override {
    roll_.note(note, step, gate, velocity, sharp_names);
  }
  void pause(std::int16_t step, std::int16_t gate) override { roll_.pause(step, gate); }
  void bar(std::int16_t number, std::int16_t ticks) override { roll_.bar(number, ticks); }
  void key_signature(std::int16_t count, bool sharps) override {
    roll_.key_signature(count, sharps);
  }
  void time_signature(std::int16_t numerator, std::int16_t denominator) override {
    roll_.time_signature(numerator, denominator);
  }
  void volume(std::int16_t velocity) override { roll_.volume(velocity); }
  void tempo(std::int16_t tempo) override { roll_.tempo(tempo); }
  void tuplet_begin(std::int16_t count, std::int16_t span) override {
    roll_.tuplet_begin(count, span);
  }
  void tuplet_end() override { roll_.tuplet_end(); }
  void quoted_text(std::string_view bytes) override { roll_.quoted_text(bytes); }
  void quoted_text_end() override { roll_.quoted_text_end(); }

  // Completes the roll, writes the text read from `source` (the whole
  // source, from its first byte) with what the compile said of it
  // (`reports`, may be nullptr) and the script. Call once. False when the
  // page could not be written.
  bool finish(ByteSource& source, const PageReports* reports = nullptr);

  // A piece's page ends in three steps: the roll, then each part's text in
  // the order of the parts, then the script. False when the roll could not
  // be written.
  bool finish_roll();
  void write_part_text(std::size_t part, ByteSource& source, const PageReports* reports);
  bool finish_page();

  // The text of a part that plays a form, in place of write_part_text():
  // the turns of its form, where each starts and which text it reads, then
  // each text the form reads, once, under its heading (its source and the
  // sections it holds). The script marks each turn's notes in its text and
  // names the section playing and its pass.
  void begin_part_text(std::size_t part);
  void write_turns(std::span<const PageTurn> turns);
  void write_form_text(std::size_t text, std::string_view heading, ByteSource& source,
                       const PageReports* reports);
  void end_part_text();

  PianoRollWriter& roll() { return roll_; }

  bool cut_short() const { return roll_.cut_short(); }

 private:
  void write_text(ByteSource& source, const PageReports* reports);

  TextWriter& out_;
  std::vector<RollPart> parts_;
  SinglePicture picture_;
  PianoRollWriter roll_;
};

}  // namespace nuvor
