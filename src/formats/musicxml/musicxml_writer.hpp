// The piece as a MusicXML 4.0 score (score-partwise): one part, one staff,
// one voice, written as the compile's events arrive. (A piece of several
// parts writes one such part per part, src/piece/piece_score.hpp.)
//
// Time. Durations are counted in divisions of the quarter note: the MIDI
// file's ticks per quarter (listing ticks, scaled where a quarter is not a
// whole number of them) times the survey's tuplet factor (score_survey.hpp),
// so every step is a whole number of divisions, every note lasts exactly its
// step and every tuplet tone exactly its share of the tuplet. The tones of a chord (steps of 0,
// then the step of the last) become one chord of that step. A length no single note value shows is
// written as tied values (note_values.hpp).
//
// Bars. Every bar line of the piece ends a bar. A bar that runs past the
// length of the time signature (4/4 until the piece gives one) is cut into
// bars of that length, from its bar line on, and a note or rest that
// crosses such a cut is split into tied notes (rests simply split). A first
// bar closed by a bar line before it is full is a pickup: implicit, number
// 0. Empty bars (two bar lines in a row) are left out.
//
// Tuplets. The tones of a tuplet event show the tuplet's value with a time
// modification and a bracket (three in the time of two, five or seven in
// the time of four, ...) and last what that value and ratio give: an even
// share of the tuplet, which the divisions hold exactly. (The listing gives
// the remainder of an uneven division to the last tone; the MIDI file's
// tones start within a tick of the score's.) A tuplet that would cross a
// bar, whose share the divisions do not hold, or that has fewer ticks than
// tones, is written as plain notes instead.
//
// Pitch, as the listing spells it (spelling.hpp), with the accidentals the
// key in force asks for; a drum part's notes are unpitched, each on its
// drum's line (instruments.hpp). Only the notes the MIDI file sounds are
// written (gate and velocity above 0, note numbers 0 to 127): the others
// leave a rest where nothing else sounds. Velocity becomes each note's
// `dynamics` (percent of 90, MusicXML's forte), and a dynamics mark where
// its step in dynamics_mark() changes. The gate becomes the note's
// `release`: the divisions by which the sound ends before (negative) or
// after the written end of the note, on the last note of a tie; 0 is not
// written. A note whose gate runs past its step (`^`) is slurred to the
// next note. The clef follows the part's range (clef.hpp).
//
// Beams join the eighths and shorter notes that follow each other within a
// beat (a quarter note; a dotted quarter in 6/8, 9/8, 12/8); a rest or a
// longer note ends a group. A bar written as it comes (see Memory) has none.
//
// Key and time signatures go in as attributes before the next note, tempo
// as a metronome mark with a sound tempo before the next note (so that a
// tempo at the end of a bar opens the next one), quoted text as words.
//
// Bar numbers are the piece's own: a section that starts at bar 18 numbers
// its first bar 18.
//
// Memory: the writer holds back one bar at a time (xml_output.hpp) and the
// tones of one chord (up to kMaxChord; further ones are left out with a
// warning); nothing grows with the piece.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_sink.hpp"
#include "formats/musicxml/instruments.hpp"
#include "formats/musicxml/note_values.hpp"
#include "formats/musicxml/repeat_bar_lines.hpp"
#include "formats/musicxml/spelling.hpp"
#include "formats/musicxml/xml_output.hpp"
#include "io/byte_io.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

// The encoder named in every document's head: how a file can be told to
// be one this program wrote.
inline constexpr std::string_view kMusicXmlMark = "<software>NUVOR nvs2mid</software>";

struct MusicXmlSettings {
  // Ticks per whole note of the compile; must be positive.
  std::int16_t whole_ticks = 192;
  // The note range of the part when known beforehand (from a first pass);
  // the clef follows it. With lowest > highest the first bar's notes decide.
  int lowest = 1;
  int highest = 0;
  // Which part of the score this is ("P1", "P2", ...), and whether the
  // writer writes the whole document around it (one part, "Music"). A piece
  // of several parts writes its document with write_score_start and
  // write_score_end, and each part's writer only its part.
  int part_number = 1;
  bool whole_document = true;
  // Semitones added to every note: a part that plays transposed is written
  // as it sounds.
  int transpose = 0;
  // Put before every warning: which part it is about, in a piece.
  std::string warning_label;
  // The part's instrument; the name is also the part's name. A single
  // source plays the piano on channel 1.
  musicxml::PartInstrument instrument;
  // The title of a score of one part ("" for none).
  std::string title;
  // Divisions of the quarter note per MIDI tick (ScoreSurvey::tuplet_factor).
  std::int64_t tuplet_factor = 1;
  // Whether this part carries the tempo marks: the first part of a score
  // does, once for every staff.
  bool tempo_marks = true;
  // The voice its notes and rests belong to (1 to 4), and whether their
  // stems are set by it, as for voices sharing a staff: up for voices 1 and
  // 3, down for 2 and 4. A staff of one voice leaves the stems to the reader.
  int voice = 1;
  bool voice_stems = false;
  // With a file, warnings begin as compilers write them, "FILE:LINE:COL:
  // warning: ", at the place `warning_places` holds for the event being
  // written (just the file when it is nullptr or holds none).
  std::string warning_file;
  const EventPlace* warning_places = nullptr;
};

// The document of a score of several parts up to its first part: the
// piece's title and the part list (part i is "P<i+1>"); and its end, after
// the last part. Both return false when a write failed.
bool write_score_start(ByteSink& out, std::string_view title,
                       const std::vector<musicxml::PartInstrument>& parts);

// The dynamics mark ("pp" to "ff") that stands for a velocity of 1 to 127:
// the velocity nearest to each mark's (pp 33, p 49, mp 64, mf 80, f 96,
// ff 112; ties go to the louder).
std::string_view dynamics_mark(int velocity);
bool write_score_end(ByteSink& out);

class MusicXmlWriter final : public EventSink, private musicxml::BarHead {
 public:
  static constexpr int kMaxChord = 128;

  // Writes the document to `out`; what MusicXML cannot show is reported on
  // `warnings`.
  MusicXmlWriter(ByteSink& out, TextWriter& warnings, const MusicXmlSettings& settings);
  MusicXmlWriter(const MusicXmlWriter&) = delete;
  MusicXmlWriter& operator=(const MusicXmlWriter&) = delete;

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t gate) override;
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t) override {}
  void tempo(std::int16_t tempo) override;
  void tuplet_begin(std::int16_t count, std::int16_t span) override;
  void tuplet_end() override;
  void quoted_text(std::string_view bytes) override;
  void quoted_text_end() override;

  // Repeat signs and ending brackets (repeat_bar_lines.hpp): `left` on the
  // next bar that opens, `right` on the bar being written when it closes.
  // A stretch of music without a bar of its own in between (a section with
  // no notes) leaves them where they are.
  void open_next_bar_with(const musicxml::LeftBarLine& left) {
    if (left.any()) left_due_ = left;
  }
  void close_bar_with(const musicxml::RightBarLine& right) {
    if (right.any()) right_due_ = right;
  }

  // Ends the last bar and the document. Returns false when a write failed.
  // Call once, after the compile.
  bool finish();

  // Divisions per quarter note, and divisions per listing tick.
  std::int64_t divisions() const { return whole_ / 4; }
  std::int64_t scale() const { return scale_; }

 private:
  struct Tone {
    std::int16_t note;
    std::int16_t gate;
    std::int16_t velocity;
    bool sharp_names;
  };
  // How the notes being placed are tied and marked.
  struct Piece {
    musicxml::NoteValue value;
    bool tie_stop = false;
    bool tie_start = false;
    bool last = false;  // the end of the sound: `release` goes here
    bool tuplet_start = false;
    bool tuplet_stop = false;
    bool slur_start = false;  // the sound runs into the next note
    bool slur_stop = false;
  };

  void write_bar_head() override;
  void write_first_attributes();
  void start_content();
  void end_finished_bar();
  void write_changed_attributes();
  void close_bar(bool pickup);
  void place(std::int16_t step);
  void place_tuplet_tone(std::int64_t duration);
  void write_notes(const Piece& piece, std::int64_t total);
  void write_note(const Tone& tone, const Piece& piece, bool chord, std::int64_t total);
  void write_value(const Piece& piece, int accidental = musicxml::BarAccidentals::kNoAccidental,
                   bool beamed = false, std::string_view notehead = "normal", bool rest = false);
  void write_voice();
  bool beamable(const Piece& piece) const;
  void join_beam();
  void write_time(std::string_view beats, std::int16_t numerator, std::int16_t denominator);
  void flush_text(bool more_follows);
  void warn_note(int note);
  void warn_silent_note(int note);
  void warn_start();
  void write_pending_tempo();
  void write_dynamics(const Piece& piece);
  void write_slur_start();
  void end_slur_before_rest();
  void write_pitch(const Tone& tone, const musicxml::SpelledPitch& pitch);

  musicxml::XmlOutput xml_;
  TextWriter& warnings_;
  MusicXmlSettings settings_;
  std::int64_t scale_ = 1;
  std::int64_t whole_ = 192;  // divisions per whole note

  // Key and time: in force, and as last written.
  int fifths_ = 0;
  std::int16_t beats_ = 4;
  std::int16_t beat_type_ = 4;
  // The first bar's attributes: those in force at its first note.
  int head_fifths_ = 0;
  std::int16_t head_beats_ = 4;
  std::int16_t head_beat_type_ = 4;
  int written_fifths_ = 0;
  std::int16_t written_beats_ = 4;
  std::int16_t written_beat_type_ = 4;
  std::int64_t bar_length_ = 0;  // divisions of the time signature; 0: no cuts

  // The bar being written.
  bool bar_open_ = false;
  bool bar_line_due_ = false;  // a bar line came; the next content starts a bar
  bool first_bar_ = true;
  bool first_attributes_written_ = false;
  bool head_taken_ = false;  // the first note fixed the first bar's attributes
  bool pickup_ = false;      // the bar being let go is a pickup
  std::int64_t bar_number_ = 1;
  std::int64_t position_ = 0;  // divisions into the bar
  musicxml::BarAccidentals accidentals_;
  int lowest_seen_ = 128;
  int highest_seen_ = -1;

  // The chord being collected.
  std::array<Tone, kMaxChord> chord_{};
  int chord_size_ = 0;
  bool chord_overflow_warned_ = false;

  // The beam group being written: its beat, its notes so far and where the
  // last one's beam goes (in the held bar counted by `holds`).
  struct BeamGroup {
    std::uint64_t holds = 0;
    std::int64_t beat = -1;
    int notes = 0;
    std::size_t last_place = 0;
  };
  BeamGroup beam_;

  // The tuplet whose tones are arriving.
  bool in_tuplet_ = false;
  bool tuplet_shown_ = false;
  musicxml::NoteValue tuplet_value_;
  std::int16_t tuplet_count_ = 0;
  std::int16_t tuplet_index_ = 0;
  std::int64_t tuplet_left_ = 0;  // divisions of the tuplet not yet placed

  // Quoted text collected until its end.
  static constexpr std::size_t kTextChunk = 1024;
  std::array<char, kTextChunk> text_{};
  std::size_t text_len_ = 0;

  std::int16_t listing_bar_ = 1;  // for warnings
  bool warned_range_ = false;
  std::bitset<65536> warned_notes_;  // silent notes, by their number as unsigned

  std::int16_t pending_tempo_ = 0;  // a tempo waiting for the next note; 0: none
  std::string_view dynamics_written_;
  // The slur of a note that runs into the next: whether one is open, and
  // where its start was written while the bar is held, to be blanked out
  // when a rest follows.
  bool slur_open_ = false;
  bool slur_due_ = false;  // the chord being placed starts one
  std::uint64_t slur_holds_ = 0;
  std::size_t slur_place_ = musicxml::XmlOutput::kNoPlace;
  bool first_bar_line_seen_ = false;
  musicxml::LeftBarLine left_due_;
  musicxml::RightBarLine right_due_;
};

}  // namespace nuvor
