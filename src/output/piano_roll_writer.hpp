// The piece as a piano roll: an SVG picture with one bar per sounding note,
// placed by its start and length in time and by its pitch, shaded by its
// velocity; bar lines with their numbers; a pitch axis with note names; and
// the tempo, key and time changes marked above the roll.
//
// The roll is laid out like lines of a score: each line ("system") covers
// the same span of time, 16 whole notes (16 bars of 4/4), and the lines stack
// downwards, each with its own pitch axis and bar numbers, so a piece of any
// length reads by scrolling down. A note that crosses the end of a line
// continues at the start of the next. The picture stops after kMaxSystems
// lines (some hours of music); cut_short() then says the piece went on.
//
// The notes drawn are those the MIDI file plays: gate and velocity above 0,
// note number 0 to 127, and a note that starts again on a sounding pitch ends
// the earlier one there. The first piece of every note has the class "note".
//
// The picture's size must stand in its first line, so the writer needs the
// piece's extent (its pitch range and length) before it starts: a
// PieceExtent measures it while the compile's events wait in an EventSpool,
// and the writer then draws them from the spool.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "io/text_writer.hpp"
#include "output/event_sink.hpp"

namespace nuvor {

// The comment on the picture's second line: it tells nvs2mid that a file is
// one of its piano rolls, which it may replace.
inline constexpr std::string_view kPianoRollMark = "<!-- piano roll written by nvs2mid -->";

// Measures what the piano roll needs to know in advance.
class PieceExtent final : public EventSink {
 public:
  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t) override { advance(step); }
  void bar(std::int16_t, std::int16_t) override {}
  void key_signature(std::int16_t, bool) override {}
  void time_signature(std::int16_t, std::int16_t) override {}
  void volume(std::int16_t) override {}
  void tempo(std::int16_t) override {}
  void quoted_text(std::string_view) override {}

  bool has_notes() const { return highest_ >= 0; }
  int lowest() const { return lowest_; }
  int highest() const { return highest_; }
  // Ticks from the start to the end of the last step or the last sounding note.
  std::int64_t end_ticks() const { return end_ > now_ ? end_ : now_; }

 private:
  void advance(std::int16_t step) {
    if (step > 0) now_ += step;
  }

  std::int64_t now_ = 0;
  std::int64_t end_ = 0;
  int lowest_ = 128;
  int highest_ = -1;
};

class PianoRollWriter final : public EventSink {
 public:
  static constexpr int kMaxSystems = 1000;

  // Writes the picture's head and the empty lines at once. `whole_ticks`
  // must be positive (others are read as 192).
  PianoRollWriter(TextWriter& out, std::int16_t whole_ticks, const PieceExtent& extent);
  PianoRollWriter(const PianoRollWriter&) = delete;
  PianoRollWriter& operator=(const PianoRollWriter&) = delete;

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t) override { advance(step); }
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t) override {}
  void tempo(std::int16_t tempo) override;
  void quoted_text(std::string_view) override {}

  // Draws the notes still open and closes the picture. Call once.
  void finish();

  // True when the piece is longer than the picture shows.
  bool cut_short() const { return cut_short_; }

 private:
  struct Sounding {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int16_t velocity = 0;
    bool sharp_names = false;
    bool active = false;
  };

  void advance(std::int16_t step) {
    if (step > 0) now_ += step;
  }
  void draw_frame(int system);
  void draw_note(int pitch, const Sounding& note);
  bool begin_marker(int row);
  // The line that holds time `t`, or -1 beyond the picture. A time at the very
  // end of the last line belongs to it.
  int system_of(std::int64_t t) const;
  std::int64_t x_hundredths(std::int64_t t, int system) const;
  int system_top(int system) const;
  int pitch_top(int system, int pitch) const;
  void write_hundredths(std::int64_t value);

  TextWriter& out_;
  int whole_;
  std::int64_t span_;  // ticks per line
  int systems_;
  int lowest_;
  int highest_;
  std::int64_t now_ = 0;
  bool cut_short_ = false;
  std::array<Sounding, 128> sounding_{};
};

}  // namespace nuvor
