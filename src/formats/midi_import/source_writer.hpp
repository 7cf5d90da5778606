// Writes one voice as a source, bar by bar, so that the compile gives back
// the notes it was handed: each chord (notes that start and end together)
// as a letter or a chord with a length, the gate as Q, a tie or a one-note
// sequence where that is what gives the ticks it sounds, the velocity as V
// or @V, the rests between, and the bar lines, tempos, time and key
// signatures and texts at their times; a run of single notes on the tones
// of a tuplet as the tuplet `{CDE}4`. Only a few chords wait (enough to
// see a tuplet whole), and the text of the bar being written.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/midi_import/chord.hpp"
#include "formats/midi_import/conductor.hpp"
#include "formats/midi_import/import_messages.hpp"
#include "formats/midi_import/length_table.hpp"
#include "formats/midi_import/pitch_speller.hpp"
#include "formats/midi_import/tuplet_finder.hpp"
#include "io/byte_io.hpp"

namespace nuvor::import {

struct VoiceSettings {
  // Gates exactly as read; otherwise the notes take the value that the
  // length they were held comes nearest to, sounding at the gate in force.
  bool exact = true;
  bool tempos = true;
  bool keys = true;       // a drum part writes no key signature
  std::string_view name;  // the part, for the warnings
};

class SourceWriter {
 public:
  SourceWriter(const Conductor& conductor, const LengthTable& lengths,
               const VoiceSettings& settings, ByteSink& sink, ImportMessages& messages);
  SourceWriter(const SourceWriter&) = delete;
  SourceWriter& operator=(const SourceWriter&) = delete;

  // The text the source starts with (a comment; written with the texts of
  // time 0, since two texts in a row are a syntax error).
  void header(std::string_view text) { header_ = text; }
  // Chords in the order of their onsets, each after the last one's onset.
  void add(const Chord& chord);
  // A text (or marker) at `time`, as quoted text.
  void text(std::int64_t time, std::string_view bytes);
  // Rests up to `end`, the bar line there, and everything to the sink.
  // False when the sink failed.
  bool finish(std::int64_t end);
  std::int64_t bars_written() const { return bars_.bar_number(); }

 private:
  enum class Form { kPlain, kTie, kSequence };
  struct Choice {
    int length = 0;
    int gate_eighths = 7;
    Form form = Form::kPlain;
  };

  void write_first(std::int64_t after);
  void write_tuplet(const Tuplet& tuplet);
  void write_velocity(int velocity);
  void write_chord(const Chord& chord, std::int64_t next_onset);
  bool gate_fits(int length, int gate, bool single, Choice& choice) const;
  Choice choose(const Chord& chord, std::int64_t next_onset);
  void rest_until(std::int64_t time);
  std::int64_t next_mark() const;
  void marks_at_cursor();
  void write_texts();
  void write_tempo(const TempoMark& mark);
  void write_tones(const Chord& chord);
  void warn(std::string_view what);
  void flush();

  const Conductor& conductor_;
  const LengthTable& lengths_;
  VoiceSettings settings_;
  ByteSink& sink_;
  ImportMessages& messages_;

  std::int64_t cursor_ = 0;  // source ticks written so far
  // The chords waiting to be written: enough to see a tuplet whole.
  static constexpr std::size_t kWaiting = 16;
  // They lie at waiting_first_ on: moved to the front only when they reach
  // the end, so that each chord is moved about once.
  std::array<Chord, 2 * kWaiting> waiting_{};
  std::size_t waiting_first_ = 0;
  std::size_t waiting_count_ = 0;
  std::span<const Chord> waiting() const {
    return std::span<const Chord>(waiting_).subspan(waiting_first_, waiting_count_);
  }
  BarClock bars_;
  std::size_t tempo_at_ = 0;
  std::size_t time_at_ = 0;
  std::size_t key_at_ = 0;
  int gate_eighths_ = 7;
  int velocity_ = 64;
  PitchSpeller speller_;
  TupletFinder tuplets_;
  std::string header_;
  bool started_ = false;
  std::vector<std::pair<std::int64_t, std::string>> texts_;  // not yet written, in time order
  std::size_t text_at_ = 0;
  std::string out_;
  bool failed_ = false;
  int warnings_ = 0;
};

}  // namespace nuvor::import
