// A piece of several parts as one format 1 MIDI file, written through the
// library and read back by midicsv: each track against its part's listing.
#include "piece/piece_midi.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "formats/midi/midi_writer.hpp"
#include "support/both_engines.hpp"
#include "support/memory_sources.hpp"
#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::HeardNote;
using testing::MemorySources;
using testing::MidiCsv;
using testing::Performance;
using testing::performance_from_listing;
using testing::performance_from_midi;
using testing::read_midi;
using testing::Sources;
using testing::split_fields;
using testing::TempDir;

// What one run leaves behind: the file as midicsv reads it, the warnings, and the result the
// writer returned.
struct Written {
  MidiCsv csv;
  std::string console;
  PieceMidiOutcome outcome;
};

Piece piece_of(std::string_view piece_text, const Sources& sources) {
  const PieceFileResult parsed = parse_piece_file(
      piece_text, "band.piece", [&](const std::string& path) { return sources.contains(path); });
  // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
  // function that returns one.
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front());
  return parsed.piece;
}

Written write_piece(std::string_view piece_text, const Sources& sources,
                    PieceMidiSettings settings = {}) {
  const Piece piece = piece_of(piece_text, sources);
  std::string file;
  std::string console;
  StringPatchableSink out(file);
  StringSink console_sink(console);
  Written written;
  {
    // The sources and the console writer end with this block, before console is copied into the
    // result.
    MemorySources memory(sources, 7);  // cut anywhere
    TextWriter console_text(console_sink);
    written.outcome = write_piece_midi(piece, memory, out, console_text, settings);
  }
  TempDir dir("nvs2mid-piece");
  // The file is read back while dir is still alive.
  written.csv = read_midi(dir.write("band.mid", file));
  written.console = console;
  return written;
}

// The records of a track of one kind ("Program_c"), without track and time.
std::vector<std::string> records(const MidiCsv& csv, int number, std::string_view kind) {
  // Each entry keeps the record's time and its values, joined with ", ", and drops the track
  // number and the kind. "2, 0, Program_c, 0, 65" becomes "0, 0, 65": time 0, channel 0, program
  // 65.
  std::vector<std::string> found;
  for (const std::string& line : track_of(csv, number).lines) {
    const auto fields = split_fields(line);
    // The size is tested first, so a short line is skipped before its third field is read.
    if (fields.size() < 3 || fields[2] != kind) continue;
    std::string rest = fields[1];
    for (std::size_t i = 3; i < fields.size(); ++i) rest += ", " + fields[i];
    found.push_back(rest);
  }
  return found;
}

// The channels (0 to 15, as midicsv counts) the track's notes play on.
std::set<int> note_channels(const MidiCsv& csv, int number) {
  // A set, so a track whose notes share one channel gives one entry, and a stray note on another
  // channel shows up as a second. A track without notes gives an empty set.
  std::set<int> channels;
  for (const std::string& line : track_of(csv, number).lines) {
    const auto fields = split_fields(line);
    if (fields.size() > 3 && (fields[2] == "Note_on_c" || fields[2] == "Note_off_c")) {
      channels.insert(std::stoi(fields[3]));
    }
  }
  return channels;
}

// The expected notes come from the listing of the source compiled alone, not from the piece
// writer. The transposition is added here by hand, so the piece's own shifting is tested against
// plain arithmetic.
std::vector<HeardNote> listed_notes(std::string_view source, int transpose = 0) {
  std::vector<HeardNote> notes =
      performance_from_listing(testing::compile_both(source).listing).notes;
  for (HeardNote& note : notes) note.pitch += transpose;
  return notes;
}

const Sources kBand = {
    {"tune.NVS", "T96 :4/4: :1: L4 O5 D E F# G | A2 (D F# A)2 |\n"},
    {"bass.NVS", "L2 O3 G D | F# D |\n"},
    {"drums.NVS",
     "L8 O2 (C F#) F# (D F#) F# (C F#) C (D F#) F# |\n(C F#) F# (D F#) F# (C F#) C (D F#) F# |\n"},
};

// The drums stand third among the parts yet play on channel 10, while the other two take channels
// 1 and 2. The piece gives some settings and leaves others open, so the defaults are tested too.
TEST(PieceMidi, EveryPartIsATrackWithItsNameChannelProgramAndNotes) {
  const Written w = write_piece(
      "piece Harbour Lights\n"
      "part tune instrument=\"Alto Sax\" pan=80\n"
      "part bass instrument=34 volume=110\n"
      "part drums drums\n",
      kBand);
  ASSERT_EQ(w.outcome.status, PieceMidiStatus::kWritten);
  ASSERT_EQ(w.csv.exit_code, 0);
  EXPECT_EQ(w.csv.errors, "");
  EXPECT_EQ(w.console, "");
  ASSERT_FALSE(w.csv.lines.empty());
  // Format 1, four tracks and 48 ticks a quarter note: one track for the piece's settings and one
  // for each of the three parts.
  EXPECT_EQ(w.csv.lines.front(), "0, 0, Header, 1, 4, 48");

  // The first track: the piece's name and the first part's settings, no notes.
  EXPECT_EQ(records(w.csv, 1, "Title_t"), (std::vector<std::string>{"0, \"Harbour Lights\""}));
  // MIDI gives a tempo in microseconds a quarter note: 60,000,000 / 96 = 625,000.
  EXPECT_EQ(records(w.csv, 1, "Tempo"), (std::vector<std::string>{"0, 625000"}));
  // The denominator is stored as a power of two, so 4, 2 means 4/4.
  EXPECT_EQ(records(w.csv, 1, "Time_signature"), (std::vector<std::string>{"0, 4, 2, 24, 8"}));
  EXPECT_EQ(records(w.csv, 1, "Key_signature"), (std::vector<std::string>{"0, 1, \"major\""}));
  EXPECT_TRUE(note_channels(w.csv, 1).empty());

  // Channels 1 and 2 in order, the drums on 10 (midicsv counts from 0).
  const struct {
    int track;
    const char* title;
    const char* program;
    const char* volume;
    const char* pan;
    int channel;
    // Programs count from 0 in the file, so instrument=34 becomes 33. Controller 7 is the volume
    // and 10 the pan; a part that doesn't set them gets 100 and 64.
    const char* source;
  } parts[] = {
      {2, "0, \"tune\"", "0, 0, 65", "0, 0, 7, 100", "0, 0, 10, 80", 0, "tune.NVS"},
      {3, "0, \"bass\"", "0, 1, 33", "0, 1, 7, 110", "0, 1, 10, 64", 1, "bass.NVS"},
      {4, "0, \"drums\"", "0, 9, 0", "0, 9, 7, 100", "0, 9, 10, 64", 9, "drums.NVS"},
  };
  for (const auto& part : parts) {
    SCOPED_TRACE(part.title);
    EXPECT_EQ(records(w.csv, part.track, "Title_t"), (std::vector<std::string>{part.title}));
    EXPECT_EQ(records(w.csv, part.track, "Program_c"), (std::vector<std::string>{part.program}));
    // The order counts as well: the volume comes before the pan.
    EXPECT_EQ(records(w.csv, part.track, "Control_c"),
              (std::vector<std::string>{part.volume, part.pan}));
    EXPECT_EQ(note_channels(w.csv, part.track), (std::set<int>{part.channel}));
    EXPECT_TRUE(records(w.csv, part.track, "Tempo").empty());
    EXPECT_EQ(performance_from_midi(track_of(w.csv, part.track)).notes,
              listed_notes(kBand.at(part.source)));
  }
  // C of octave 2 is the bass drum, F# the closed hi-hat, D the snare.
  const auto drums = performance_from_midi(track_of(w.csv, 4)).notes;
  ASSERT_FALSE(drums.empty());
  // A note is given by start, end and pitch before its last value. An eighth lasts 24 ticks here
  // and sounds for 21 of them; both notes of the chord start at 0.
  EXPECT_EQ(drums[0], (HeardNote{0, 21, 36, 64}));
  EXPECT_EQ(drums[1], (HeardNote{0, 21, 42, 64}));
}

// The bass moves an octave up, then down. The tune and the drums are compared unshifted, so a
// transposition that leaked into a neighbouring part would fail.
TEST(PieceMidi, TranspositionMovesExactlyItsPart) {
  for (const int semitones : {12, -12}) {
    SCOPED_TRACE(semitones);
    const Written w = write_piece(
        "part tune\npart bass transpose=" + std::to_string(semitones) + "\npart drums drums\n",
        kBand);
    ASSERT_EQ(w.outcome.status, PieceMidiStatus::kWritten);
    EXPECT_EQ(performance_from_midi(track_of(w.csv, 2)).notes, listed_notes(kBand.at("tune.NVS")));
    EXPECT_EQ(performance_from_midi(track_of(w.csv, 3)).notes,
              listed_notes(kBand.at("bass.NVS"), semitones));
    EXPECT_EQ(performance_from_midi(track_of(w.csv, 4)).notes, listed_notes(kBand.at("drums.NVS")));
  }
}

TEST(PieceMidi, ANoteMovedOutOfRangeIsLeftOutWithAWarning) {
  // K names a note by its number, so K13 moved by -14 falls to -1. The C in the second bar of
  // high.NVS becomes 132 again and must bring no second warning.
  const Sources sources = {{"high.NVS", "L4 O9 C G | C |\n"}, {"low.NVS", "L4 K13 K30 |\n"}};
  const Written w = write_piece("part high transpose=12\npart low transpose=-14\n", sources);
  ASSERT_EQ(w.outcome.status, PieceMidiStatus::kWritten);
  // O9 C is 120, moved to 132; G is 127, moved to 139; K30 moves to 16.
  EXPECT_EQ(w.console,
            "part 1, high (high.NVS):\r\n"
            "MIDI: note 132 in bar 1 is above 127, left out (and every later one of that "
            "number)\r\n"
            "MIDI: note 139 in bar 1 is above 127, left out (and every later one of that "
            "number)\r\n"
            "part 2, low (low.NVS):\r\n"
            "MIDI: note -1 in bar 1 is below 0, left out (and every later one of that number)\r\n");
  EXPECT_TRUE(performance_from_midi(track_of(w.csv, 2)).notes.empty());
  // The note left out still takes its time: K30 starts at 48, one quarter in, and not at 0.
  EXPECT_EQ(performance_from_midi(track_of(w.csv, 3)).notes,
            (std::vector<HeardNote>{{48, 90, 16, 64}}));
}

TEST(PieceMidi, ALaterPartWhoseTempoDisagreesIsWarnedAndItsTemposLeftOut) {
  // c.NVS asks for 90 at tick 288, halfway through bar 2, where the first part has played at 120
  // since tick 192. Its T80 in bar 3 disagrees too, but one warning covers the part. Repeating the
  // same tempos, as b does, or giving none, as d does, is no disagreement.
  const Sources sources = {
      {"a.NVS", "T100 L4 C C C C | T120 C C C C | C |\n"},
      {"b.NVS", "T100 L4 E E E E | T120 E E E E | E |\n"},  // agrees
      {"c.NVS", "L4 G G G G | G G T90 G G | T80 G |\n"},    // 90 where a plays 120
      {"d.NVS", "L1 C | C | C |\n"},                        // says nothing of tempo
  };
  const Written w = write_piece("part a\npart b\npart c\npart d\n", sources);
  ASSERT_EQ(w.outcome.status, PieceMidiStatus::kWritten);
  EXPECT_EQ(w.console,
            "part 3, c (c.NVS):\r\n"
            "piece: part 3, c asks for TEMPO 90 in bar 2 where the first part plays at 120; its "
            "tempos are left out\r\n");
  // 100 and 120 quarter notes a minute, from the first part only.
  EXPECT_EQ(records(w.csv, 1, "Tempo"), (std::vector<std::string>{"0, 600000", "192, 500000"}));
  // Tracks 2 to 5 are the four parts; tempos may stand in the first track only, even those that
  // agree.
  for (int t = 2; t <= 5; ++t) EXPECT_TRUE(records(w.csv, t, "Tempo").empty()) << t;
}

// One part alone plays as the single-track file of the same source does.
TEST(PieceMidi, OnePartAlonePlaysAsItsSingleTrackFile) {
  // One line with tempo, time, key, chords and several lengths, so that the comparison covers more
  // than plain notes.
  const std::string source = "T132 :3/4: :-1: V10 O4 (F A >C)[C4 C8 C8 C4] | {FGAB-}4 >C4 <A4 |\n";
  const Written w = write_piece("part solo\n", {{"solo.NVS", source}});
  ASSERT_EQ(w.outcome.status, PieceMidiStatus::kWritten);

  std::string body;
  std::string warnings;
  StringSink body_sink(body);
  StringSink warning_sink(warnings);
  {
    TextWriter warning_text(warning_sink);
    // The resolution is given as 192 ticks a whole note, the 48 a quarter that the piece's file
    // uses.
    MidiTrackWriter single(body_sink, warning_text, 192);
    MemorySource bytes(source);
    compile(bytes, single, warning_text, CompileSettings{});
    // The track must be finished before its size is taken for the head below.
    ASSERT_TRUE(single.finish());
  }
  const auto head = midi_file_head(midi_timing(192), static_cast<std::uint32_t>(body.size()));
  TempDir dir("nvs2mid-piece");
  // The 22 bytes are the 14 of the MThd chunk and the 8 that open the MTrk chunk. The length is
  // given because the head holds zero bytes, at which a plain C string would end.
  const MidiCsv alone = read_midi(dir.write("solo.mid", std::string(head.data(), 22) + body));

  // Read from the whole file, since tempo, time and key stand in the first track and the notes in
  // the second.
  const Performance whole = performance_from_midi(w.csv);
  const Performance single = performance_from_midi(alone);
  ASSERT_FALSE(single.notes.empty());
  EXPECT_EQ(whole.notes, single.notes);
  EXPECT_EQ(whole.tempos, single.tempos);
  EXPECT_EQ(whole.times, single.times);
  EXPECT_EQ(whole.keys, single.keys);
  // The part's notes are in track 2 of the piece but in track 1 of the single file.
  EXPECT_EQ(note_channels(w.csv, 2), note_channels(alone, 1));
}

TEST(PieceMidi, BarCheckCoversEveryPartAndComparesTheirBars) {
  const Sources sources = {
      {"a.NVS", ":4/4: L4 C C C C | C C C C |\n"},
      {"b.NVS", ":4/4: L4 E E E E | E E E | E E E E |\n"},
  };
  PieceMidiSettings settings;
  settings.check_bars = true;
  const Written w = write_piece("part a\npart b name=Bass\n", sources, settings);
  ASSERT_EQ(w.outcome.status, PieceMidiStatus::kWritten);
  // The short bar is reported under its part at its bar line, column 26. The comparison of the bar
  // counts comes last, names each part as the piece does ("Bass", not "b") and doesn't stop the
  // file from being written.
  EXPECT_EQ(w.console,
            "part 2, Bass (b.NVS):\r\n"
            "b.NVS:1:26: warning: bar 2 holds 3 quarters; 4/4 needs 4\r\n"
            "bar check: the parts hold different numbers of bars: a 2, Bass 3\r\n");
}

TEST(PieceMidi, AnUnreadablePartStopsTheFileAndIsNamed) {
  const Sources sources = {{"a.NVS", "C\n"}, {"b.NVS", "D\n"}};
  Piece piece = piece_of("part a\npart b\n", sources);
  // The path is changed after parsing, because the parser refuses a source that it can't find.
  // This stands for a file that is there when the piece is read and gone when it is played.
  piece.parts[1].path = "gone.NVS";
  std::string file;
  std::string console;
  StringPatchableSink out(file);
  StringSink console_sink(console);
  MemorySources memory(sources, 7);  // cut anywhere
  TextWriter console_text(console_sink);
  const PieceMidiOutcome outcome = write_piece_midi(piece, memory, out, console_text, {});
  EXPECT_EQ(outcome.status, PieceMidiStatus::kSourceUnreadable);
  // Parts are counted from 0 here, so 1 is part b, while the console texts count from 1.
  EXPECT_EQ(outcome.part, 1u);
}

}  // namespace
}  // namespace nuvor
