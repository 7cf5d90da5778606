// What a score must know before its first bar is written, measured by a
// first compile into a ScoreSurvey:
//
// - the range of the notes that sound (the clef follows it);
// - the drums a drum part plays (each is an instrument of the part);
// - how finely the quarter note must be divided so that every tuplet's
//   tones last exactly their share of it: a tuplet of `count` tones in
//   `span` ticks needs count / gcd(count, span) times the MIDI file's ticks
//   per quarter. The divisions are the ticks per quarter times the least
//   common multiple of these factors; a tuplet whose factor would take the
//   divisions past kMaxDivisions does not count (it is written as plain
//   notes);
// - the title a single source gives itself: its first quoted text, when
//   that comes before the first note and is one short line.
//
// A note sounds when the MIDI file plays it: gate and velocity above 0, and
// a note number (after the part's transposition) from 0 to 127.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"

namespace nuvor::musicxml {

// MuseScore and LilyPond read divisions as 32-bit numbers; well below that
// every duration and position of a bar still fits.
inline constexpr std::int64_t kMaxDivisions = 1'000'000;
// A quoted text longer than this (or of more than one line) is no title.
inline constexpr std::size_t kMaxTitle = 60;

bool sounds(int note, std::int16_t gate, std::int16_t velocity);

class ScoreSurvey final : public EventListener {
 public:
  // `ticks_per_quarter` and `scale` as the MIDI file's timing gives them.
  ScoreSurvey(std::int64_t ticks_per_quarter, std::int64_t scale, int transpose = 0)
      : ticks_per_quarter_(ticks_per_quarter), scale_(scale), transpose_(transpose) {}

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void tuplet_begin(std::int16_t count, std::int16_t span) override;
  void quoted_text(std::string_view bytes) override;
  void quoted_text_end() override;

  bool has_notes() const { return highest_ >= 0; }
  int lowest() const { return lowest_; }
  int highest() const { return highest_; }
  const std::bitset<128>& notes_played() const { return played_; }
  // Divisions of the quarter note per tick of the MIDI file.
  std::int64_t tuplet_factor() const { return factor_; }
  // The title, or "" when the source gives none.
  const std::string& title() const { return title_; }

 private:
  std::int64_t ticks_per_quarter_;
  std::int64_t scale_;
  int transpose_;
  int lowest_ = 128;
  int highest_ = -1;
  std::bitset<128> played_;
  std::int64_t factor_ = 1;
  bool before_first_note_ = true;
  bool first_text_ = true;  // no quoted text has ended yet
  bool text_fits_ = true;
  std::string text_;
  std::string title_;
};

}  // namespace nuvor::musicxml
