// The music of a live version as compact data for the page to draw itself:
// every note's ticks, pitch, velocity, part and the places in the text it
// came from, and the tempos, written as JSON arrays of numbers. A page
// parses this in a few milliseconds where the same notes as SVG markup
// take it seconds.
//
// The notes are those the piano roll draws (formats/roll/piano_roll_writer.hpp):
// a note with a pitch from 0 to 127, a length and a velocity; one that is
// struck again while it sounds ends there, and one struck twice at one
// instant keeps the later. Tempos below 4 are kept out, as the MIDI file
// keeps them out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_sink.hpp"
#include "io/source_place.hpp"

namespace nuvor {

class NoteTable final : public EventListener {
 public:
  // `places`: where the compile leaves each event's place, or nullptr for
  // notes that point nowhere in the text shown (a piece's parts).
  explicit NoteTable(const EventPlace* places) : places_(places) { sounding_.fill(-1); }

  // Starts the part numbered `part` at the start of the piece, its notes
  // moved by `transpose` semitones; only a part that `keeps_tempo` gives
  // the tempos (a piece's first).
  void begin_part(int part, std::int16_t transpose, bool keeps_tempo, const EventPlace* places);

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t) override { now_ += step > 0 ? step : 0; }
  void tempo(std::int16_t tempo) override;

  // Sorts the notes of every part by their start; call once all are in.
  void finish();
  std::size_t notes() const { return notes_.size(); }

  // Nine numbers a note, in the order of their starts: the ticks since the
  // last note's start, the length in ticks, the pitch, the velocity, the
  // lines since the last note's line, the column, the lines from the
  // note's line to its length's, the length's column (0: none) and the
  // part. Counted from the note before, the numbers of the notes after an
  // edit stay the same, so two versions differ only where the edit is.
  static constexpr std::size_t kFields = 9;
  std::vector<std::int64_t> encoded() const;

  // {"from":F,"removed":R,"notes":[...]}: the notes F (from 0) to F + R - 1
  // of `before` (encoded) give way to those given; R is -1 for all of them,
  // when there is no `before`.
  static std::string change_json(const std::vector<std::int64_t>* before,
                                 const std::vector<std::int64_t>& after);
  // "[...]": the tick and the quarter notes a minute of each tempo.
  std::string tempos_json() const { return "[" + tempos_ + "]"; }

 private:
  struct Note {
    std::int64_t start;
    std::int64_t end;
    std::int32_t line, column, length_line, length_column;
    std::uint8_t pitch, velocity, part;
    bool dropped;
  };

  const EventPlace* places_;
  std::vector<Note> notes_;
  std::array<std::int64_t, 128> sounding_;  // the note of each pitch that may still sound
  std::int64_t now_ = 0;
  std::int16_t transpose_ = 0;
  int part_ = 0;
  bool keeps_tempo_ = true;
  std::string tempos_;  // "0,120,384,90"
};

}  // namespace nuvor
