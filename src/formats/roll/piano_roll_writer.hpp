// The piece as a piano roll: SVG pictures with one bar per sounding note,
// placed by its start and length in time and by its pitch, shaded by its
// velocity; bar lines with their numbers; a pitch axis with note names
// spelled as the listing spells them; and the tempo, key and time changes
// marked above the roll. PianoRollLayout says where everything goes and
// how a long roll is cut into pictures; RollPictures gives the pictures.
//
// The notes drawn are those the MIDI file plays: gate and velocity above 0,
// note number 0 to 127, and a note that starts again on a sounding pitch ends
// the earlier one there. A note that crosses the end of a line continues at
// the start of the next; the first piece of every note has the class "note",
// the others "note-cont". Tempos the MIDI file leaves out (below 4) are not
// marked.
//
// Each line's pitch axis is spelled by the key in force where the line
// starts (a key change at that very instant counts): a line is named once
// the time of the piece has gone past its start.
//
// The picture's size must stand in its first line, so the writer needs the
// piece's extent before it starts: nvs2mid measures it with a PieceExtent
// while the compile's events wait in an EventSpool, then draws them.
//
// A piece of several parts is drawn on one roll, each part in a colour of
// its own (class "p1", "p2", ... on its notes, shaded by velocity as one
// source's notes are), named in a legend by its name and instrument; a drum
// part's notes are marks (class "drum") at their starts on the rows of
// their drums. The pictures are drawn one after another, and each picture
// takes every part in turn: begin_part(part, picture), the part's events
// from where its turn in the picture before ended for as long as
// part_goes_on() says so, end_part(). The writer keeps each part's place in
// the music between its turns. The first part draws the bar lines, the
// markers and the axis as one source does; the others add their notes only.
//
// Each note's shape points back to the text: its title says the note's
// name, velocity, time and (when the compile keeps places) the line and
// column of the element that played it, and it carries them as data-line
// and data-column (with data-length-line and data-length-column for a
// rhythm-list entry that gave the step), beside data-note, data-velocity,
// and data-tick and data-end, the ticks where it starts and ends. Every tempo the roll keeps is
// also left as an empty <g class="tempo"> with data-tick, data-ms and data-tempo, so that a page
// can tell the time of every point of the roll.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_sink.hpp"
#include "events/piece_extent.hpp"
#include "formats/roll/piano_roll_layout.hpp"
#include "formats/roll/roll_pictures.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

class MarkupCursor;

// The comment on each picture's second line: it tells nvs2mid that a file is
// one of its piano rolls, which it may replace.
inline constexpr std::string_view kPianoRollMark = "<!-- piano roll written by nvs2mid -->";

// One part of a piece, as the roll's legend names it and draws it.
struct RollPart {
  std::string name;
  std::string instrument;
  bool drums = false;
  int transpose = 0;  // semitones added to every note, as in the MIDI file
  // The colour it is drawn in (roll_part_colour's index; -1 for the one of
  // its own place in the list), its part's for a further voice of a part;
  // and which voice of its part it is. Voices 2 to 4 keep the part's fill and are told apart by
  // their outline (class "v2", "v3", "v4": a dark outline, dashed, dotted).
  int colour = -1;
  int voice = 1;
};

// The colour of part `index` (0 for the first); the palette of 16 repeats.
std::string_view roll_part_colour(std::size_t index);
// How voice 2, 3 or 4 of a part is outlined, as the legend says it.
std::string_view roll_voice_outline(int voice);

class PianoRollWriter final : public EventSink {
 public:
  // Opens the first picture and draws its empty lines at once. `parts`
  // (empty for one source) must outlive the writer; `extent` holds them all.
  // With `places` (the place the compile leaves for each event), the notes
  // point back to the text.
  PianoRollWriter(RollPictures& pictures, std::int16_t whole_ticks, const PieceExtent& extent,
                  std::span<const RollPart> parts = {}, const EventPlace* places = nullptr);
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
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view) override {}
  void quoted_text_end() override {}

  // Part `part` of the piece is drawn next, into picture `picture` only
  // (0 for the first); the first part opens it. Pictures go in order, and
  // each part goes on from where its turn in the picture before ended.
  void begin_part(std::size_t part, int picture);
  // Whether the part's next event still belongs to its turn: it is not yet
  // past the picture (the last picture takes the rest of the part).
  bool part_goes_on() const;
  // Draws the part's notes still sounding within the picture, and keeps
  // the part's place for its next turn.
  void end_part();

  // Draws the notes still open and completes every picture. Call once.
  // False when a picture could not be opened or written.
  bool finish();

  const PianoRollLayout& layout() const { return layout_; }
  // True when the piece is longer than the roll shows.
  bool cut_short() const { return layout_.cut_short(); }

 private:
  struct Sounding {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int16_t velocity = 0;
    bool sharp_names = false;
    bool continued = false;  // its first piece is in an earlier picture
    bool active = false;
    std::int64_t start_ms = 0;
    EventPlace place;
  };

  // A part's place in the music, kept between its turns.
  struct PartPlace {
    bool sharp_names = false;
    int bar_number = 1;
    std::int64_t now = 0;
    int tempo = 120;
    std::int64_t tempo_from = 0;
    std::int64_t ms_at_tempo = 0;
    std::array<Sounding, 128> sounding{};
  };

  void advance(std::int16_t step);
  // Opens pictures up to the one that holds `line`; false when `line` is
  // beyond the roll or the pictures failed.
  bool reach_line(int line);
  // Closes and opens pictures up to `picture`; false when it is not open.
  bool reach_line_in_turn(int picture);
  void open_picture(int picture);
  void close_picture();
  void write_head();
  void write_foot();
  void draw_frame(int line);
  void name_rows(int line);
  // Names the rows of every line of the open picture that starts before `t`.
  void name_lines_before(std::int64_t t);
  // Draws `note` up to time `until` (at most the end of the open picture).
  void draw_note(int pitch, const Sounding& note, std::int64_t until);
  void draw_drum(int note, std::int16_t velocity);
  void write_legend();
  void write_voice_styles();
  void draw_drum_rows(MarkupCursor& m, int line);
  // True where this part draws only one picture and it is open.
  bool window_open() const { return window_ >= 0 && out_ != nullptr && picture_ == window_; }
  // The classes of a part's shapes after `base`: " p2" for the second part.
  void write_shape_class(MarkupCursor& m, std::string_view base);
  bool begin_marker(PianoRollLayout::BandRow row);
  void write_link(int picture);
  void write_note_title(MarkupCursor& m, int pitch, const Sounding& note);
  void write_note_data(MarkupCursor& m, int pitch, const Sounding& note);
  // Milliseconds from the start of the piece to time `t` (not before the
  // last tempo change), at the tempos marked.
  std::int64_t ms_at(std::int64_t t) const;

  int first_bar_ = 1;  // the number of the piece's (or section's) first bar
  const PianoRollLayout layout_;
  RollPictures& pictures_;
  const EventPlace* places_;
  TextWriter* out_ = nullptr;
  int picture_ = -1;
  int named_ = 0;  // the first line whose rows are not yet named
  bool failed_ = false;
  bool sharp_names_ = false;
  int bar_number_ = 1;
  std::int64_t now_ = 0;
  int tempo_ = 120;
  std::int64_t tempo_from_ = 0;   // ticks where tempo_ took over
  std::int64_t ms_at_tempo_ = 0;  // milliseconds up to there
  std::array<Sounding, 128> sounding_{};
  std::span<const RollPart> parts_;
  int part_ = -1;       // the part drawn, -1 for one source
  int window_ = -1;     // the only picture drawn, -1 for each in turn
  bool band_ = true;    // draws bar lines, markers and the axis
  bool drums_ = false;  // notes as drum marks
  int transpose_ = 0;
  std::vector<PartPlace> part_places_;  // one a part
};

}  // namespace nuvor
