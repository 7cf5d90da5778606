// The form of a piece: sections and repeats in the piece file, unrolled and
// played. The unrolled MIDI file must equal, record for record as midicsv
// reads it, the file of the same music written out in one source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piece/form_bars_check.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"
#include "support/memory_sources.hpp"
#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::MemorySources;
using testing::MidiCsv;
using testing::read_midi;
using testing::Sources;
using testing::TempDir;

// The second argument is the name that stands before the line number in the errors. The callback
// answers from the map whether a source exists, so parsing touches no disk.
PieceFileResult parse(std::string_view text, const Sources& sources) {
  return parse_piece_file(text, "song.piece",
                          [&](const std::string& path) { return sources.contains(path); });
}

// Each turn as "NAME.PASS", with "|:" and ":|" where the repeat signs stand
// and "[N" before a turn under ending N.
std::string turns_text(const std::vector<FormTurn>& turns) {
  std::string text;
  for (const FormTurn& turn : turns) {
    if (!text.empty()) text += ' ';
    if (turn.repeat_start) text += "|: ";
    // Ending 0 means that the turn stands under no ending. The space after the number keeps the
    // mark apart from the section: "[1 A1.1".
    if (turn.ending != 0) text += "[" + std::to_string(turn.ending) + " ";
    text += turn.section + "." + std::to_string(turn.pass);
    if (turn.repeat_end) text += " :|";
  }
  return text;
}

// tune.NVS holds two bars and intro.NVS one, so "bars 1" and "bars 2" in the tests below name real
// bars of the tune.
const Sources kTune = {{"tune.NVS", "L4 C D E F | G A B > C |\n"}, {"intro.NVS", "L1 C |\n"}};

// The pass number counts how often a section has sounded in the whole form, not within one repeat.
// After the two passes of a repeat, a later A is therefore A.3.
TEST(PieceForm, FormsUnrollAsMusiciansReadThem) {
  struct Case {
    const char* form;
    const char* turns;
  };
  // In the third form the first pass plays A and ending 1, and ":|" leads back to A. The second
  // pass skips ending 1 and plays A2 under ending 2; the B and A after it carry no ending. In the
  // last form A1 and B both stand before ":|", so both carry ending 1. Three endings play the
  // repeat's music three times, which makes the B under ending 3 the fourth.
  const Case cases[] = {
      {"A A B B", "A.1 A.2 B.1 B.2"},
      {"|: A :| |: B :|", "|: A.1 A.2 :| |: B.1 B.2 :|"},
      {"|: A [1 A1 :| [2 A2 B A", "|: A.1 [1 A1.1 :| A.2 [2 A2.1 B.1 A.3"},
      {"|: A B [1 A1 :| [2 A2 :| [3 B", "|: A.1 B.1 [1 A1.1 :| A.2 B.2 [2 A2.1 :| A.3 B.3 [3 B.4"},
      {"I |: A [1 A1 B :| [2 A2", "I.1 |: A.1 [1 A1.1 [1 B.1 :| A.2 [2 A2.1"},
  };
  for (const Case& c : cases) {
    const std::string text =
        "section A bars 1\nsection B bars 2\nsection A1 bars 1\nsection A2 bars 2\n"
        "section I intro.NVS\nform " +
        std::string(c.form) + "\npart tune\n";
    const PieceFileResult parsed = parse(text, kTune);
    // Stops the test here, since front() below needs a part and a failed parse leaves none. The
    // message is built only on failure, so errors.front() isn't reached on an empty list.
    ASSERT_TRUE(parsed.ok()) << c.form << ": " << parsed.errors.front();
    EXPECT_EQ(turns_text(parsed.piece.parts.front().form), c.turns) << c.form;
  }
}

// The form stands on the part line here, not on a line of its own. The source "intro" is written
// without its ending and found as intro.NVS; section A names none and takes tune.NVS from the
// part.
TEST(PieceForm, SectionsReadTheirOwnSourceOrThePartsAndItsBars) {
  const PieceFileResult parsed = parse(
      "section I intro bars 1-1\nsection A bars 2-2\npart tune form=\"I A\"\npart intro\n", kTune);
  ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
  const std::vector<FormTurn>& form = parsed.piece.parts[0].form;
  // Must hold before the turns are indexed below.
  ASSERT_EQ(form.size(), 2u);
  EXPECT_EQ(form[0].path, "intro.NVS");
  EXPECT_EQ(form[0].from, 1);
  EXPECT_EQ(form[0].to, 1);
  EXPECT_EQ(form[1].path, "tune.NVS");
  EXPECT_EQ(form[1].from, 2);
  EXPECT_EQ(form[1].line, 2);
  // The second part has no form of its own and the piece none: it plays as written.
  EXPECT_TRUE(parsed.piece.parts[1].form.empty());
}

// Each text holds one mistake and must give exactly one error and no parts, so a caller can't go
// on with half a piece.
TEST(PieceForm, MistakesAreSaidAtTheirLines) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"section A bars 1\nform A C\npart tune\n",
       "song.piece:2: the form names \"C\", which no section line defines"},
      {"section A bars 1\nsection B bars 2\nform A [1 B\npart tune\n",
       "song.piece:3: ending 1 stands outside a repeat: an ending follows music inside |: ... :|"},
      {"section A bars 1\nsection B bars 2\nform |: A :| [2 B\npart tune\n",
       "song.piece:3: ending 2 stands outside a repeat: an ending follows music inside |: ... :|"},
      {"section A bars 1\nsection B bars 2\nform |: A [1 B\npart tune\n",
       "song.piece:3: ending 1 needs the repeat sign :| after it, to go back to the start of the "
       "repeat"},
      {"section A bars 1\nsection B bars 2\nform |: A [1 B :| A\npart tune\n",
       "song.piece:3: ending 1 ends with :| but no ending 2 follows it"},
      {"section A bars 1\nsection B bars 2\nform |: A [2 B\npart tune\n",
       "song.piece:3: ending 2 follows the music of the repeat: number the endings 1, 2, ... in "
       "order"},
      {"section A bars 1\nform A :|\npart tune\n",
       "song.piece:2: a repeat sign :| needs its |: before the music it repeats"},
      {"section A bars 1\nform |: A\npart tune\n",
       "song.piece:2: the repeat opened with |: is not closed with :|"},
      {"section A bars 1\nform |: A |: A :|\npart tune\n",
       "song.piece:2: a repeat opens with |: inside another"},
      {"section A bars 1\npart tune form=\"|: :|\"\n",
       "song.piece:2: the repeat holds no section before :|"},
      {"section A bars 0-2\npart tune\n",
       "song.piece:1: bars are counted from 1, the first before the last, as in \"bars 9-16\", "
       "not \"0-2\""},
      {"section A bars 3-2\npart tune\n",
       "song.piece:1: bars are counted from 1, the first before the last, as in \"bars 9-16\", "
       "not \"3-2\""},
      {"section A tune bars\npart tune\n",
       "song.piece:1: a section is a source, or its bars as in \"tune.NVS bars 1-8\""},
      {"section A missing bars 1\npart tune\n", "song.piece:1: can't find the source missing.NVS"},
      {"section A bars 1\nsection A bars 2\npart tune\n",
       "song.piece:2: section A is defined twice (first on line 1)"},
      {"section\npart tune\n",
       "song.piece:1: a section needs its name: section NAME [SOURCE] [bars FIRST-LAST]"},
      {"form\npart tune\n", "song.piece:1: the form names no sections"},
      {"section A bars 1\nform A\nform A A\npart tune\n",
       "song.piece:3: the piece's form is given twice (first on line 2)"},
  };
  for (const Case& c : cases) {
    const PieceFileResult parsed = parse(c.text, kTune);
    // Ends the test before front() can be called on an empty list.
    ASSERT_EQ(parsed.errors.size(), 1u) << c.text;
    EXPECT_EQ(parsed.errors.front(), c.error) << c.text;
    EXPECT_TRUE(parsed.piece.parts.empty());
  }
}

// Both parts take the piece's form, so the unknown A concerns each of them, yet the error belongs
// to the one form line and must not be repeated for each part.
TEST(PieceForm, APieceFormWrongForEveryPartIsSaidOnce) {
  const PieceFileResult parsed = parse("form A\npart tune\npart intro\n", kTune);
  ASSERT_EQ(parsed.errors.size(), 1u);
  EXPECT_EQ(parsed.errors.front(),
            "song.piece:1: the form names \"A\", which no section line defines");
}

TEST(PieceForm, ASectionPastTheEndOfItsSourceIsNamedOnce) {
  // tune.NVS holds 2 bars; one that ends without a bar line holds 2 as well.
  const Sources sources = {{"tune.NVS", "L4 C D E F | G A B > C |\n"},
                           {"open.NVS", "L2 C D | E\n"}};
  // A reaches one bar past the tune, B names the open last bar of open.NVS, which counts, and C
  // names the bar after it. A stands twice in the form but may be reported once only.
  const PieceFileResult parsed = parse(
      "section A bars 2-3\nsection B open bars 2\nsection C open bars 3\n"
      "form A A B\npart tune\npart open form=\"B C\"\n",
      sources);
  // Parsing succeeds although two sections reach too far: the parser is given only a test of
  // whether a source exists. How many bars it holds is found by check_form_bars, which gets the
  // sources to read.
  ASSERT_TRUE(parsed.ok()) << parsed.errors.front();
  MemorySources memory(sources, 5);
  std::vector<std::string> errors;
  check_form_bars(parsed.piece, "song.piece", memory, errors);
  // The errors point at the section lines, 1 and 3, not at the forms that use them. A range counts
  // as wrong even if its first bar exists, and a single bar is worded "bar 3".
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "song.piece:1: section A names bars 2-3, but tune.NVS holds 2 bars",
                        "song.piece:3: section C names bar 3, but open.NVS holds 2 bars"}));
}

// Parses, writes and reads back one piece. The bar check is on, so its reports land in console; a
// caller that doesn't need them passes nullptr.
MidiCsv midi_of(std::string_view piece_text, const Sources& sources, std::string* console) {
  const PieceFileResult parsed = parse(piece_text, sources);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front());
  std::string file;
  std::string said;
  StringPatchableSink out(file);
  StringSink said_sink(said);
  {
    MemorySources memory(sources, 7);
    // The writer lives in this inner block, so it is gone before said is copied below.
    TextWriter said_text(said_sink);
    PieceMidiSettings settings;
    settings.check_bars = true;
    const PieceMidiOutcome outcome =
        write_piece_midi(parsed.piece, memory, out, said_text, settings);
    EXPECT_EQ(outcome.status, PieceMidiStatus::kWritten);
  }
  if (console != nullptr) *console = said;
  TempDir dir("piece-form");
  // The directory object stays alive until read_midi has returned, so the file is there while it
  // is read.
  return read_midi(dir.write("song.mid", file));
}

// Both pieces carry the same title and part name, because these are records of the file too and
// would differ otherwise.
TEST(PieceForm, TheUnrolledFormPlaysAsTheMusicWrittenOut) {
  struct Case {
    const char* name;
    const char* tune;     // the source the sections cut
    const char* form;     // sections and form lines
    const char* written;  // the same music written out
  };
  // A section starts with the settings that hold at its place in the source, whatever sounded
  // before it. The written-out music must restate what has changed: "<" takes back the octave that
  // ">" raised, T90 returns after T140, and :4/4: comes back although the tune never writes it. In
  // the last case only the text "A jig" is repeated, as tempo, time and key still stand.
  const Case cases[] = {
      {"AABB", "L4 C D E F | G A B > C |\n",
       "section A bars 1\nsection B bars 2\nform |: A :| |: B :|\n",
       "L4 C D E F | C D E F | G A B > C | < G A B > C |\n"},
      {"AABA with endings", "L4 C D E F | G2 G2 | C1 | E E E E | O4 D1 |\n",
       "section A bars 1\nsection A1 bars 2\nsection A2 bars 3\nsection B bars 4\n"
       "form |: A [1 A1 :| [2 A2 B A\n",
       "L4 C D E F | G2 G2 | C D E F | C1 | E E E E | O4 C D E F |\n"},
      {"a section of bars", "L4 C D E F | G A B > C | C C C C |\n",
       "section Mid bars 2-3\nform Mid Mid\n",
       "L4 G A B > C | C C C C | < G A B > C | C C C C |\n"},
      {"across a tempo change", "T90 L4 C D E F | T140 G A B > C |\n",
       "section A bars 1\nsection B bars 2\nform A B A B\n",
       "T90 L4 C D E F | T140 G A B > C | T90 < C D E F | T140 G A B > C |\n"},
      {"across a key and time change", ":2: L4 F F F F | :3/4: :-1: B B B |\n",
       "section A bars 1\nsection B bars 2\nform A B A\n",
       ":2: L4 F F F F | :3/4: :-1: B B B | :4/4: :2: F F F F |\n"},
      {"a bar left open at the join", "L4 C D E\n", "section A\nform A A\n", "L4 C D E | C D E\n"},
      {"a section that opens with a text and its settings",
       "\"A jig\" T150 :6/8: :2: L8 F F F F F F | G G G G G G |\n",
       "section A bars 1\nsection B bars 2\nform A B A\n",
       "\"A jig\" T150 :6/8: :2: L8 F F F F F F | G G G G G G | \"A jig\" F F F F F F |\n"},
  };
  for (const Case& c : cases) {
    std::string console;
    const MidiCsv played = midi_of(std::string("piece Song\n") + c.form + "part tune name=Tune\n",
                                   {{"tune.NVS", c.tune}}, &console);
    const MidiCsv written =
        midi_of("piece Song\npart out name=Tune\n", {{"out.NVS", c.written}}, nullptr);
    // Without a clean reading by midicsv the comparisons below would say nothing about the form.
    ASSERT_EQ(played.exit_code, 0) << c.name;
    EXPECT_EQ(played.errors, "") << c.name;
    EXPECT_EQ(played.lines, written.lines) << c.name;
    // Keeps two nearly empty files from passing as equal.
    EXPECT_GT(played.lines.size(), 10u) << c.name;
    EXPECT_EQ(console.find("bar check"), std::string::npos) << c.name << ": " << console;
  }
}

// The bar check of a part that plays a form: every pass of a section is
// checked, its bars numbered through the form; a bar a section leaves open
// is closed and checked at the join, but not at the end of the form (as at
// the end of a source); each report names the source the section is read
// from, where its line and column point.
TEST(PieceFormBarCheck, EachPassAndEachJoinIsChecked) {
  struct Case {
    const char* name;
    const char* piece;
    Sources sources;
    const char* said;
  };
  // In the first case bars 2 and 4 both hold F G, two quarters. The join closes bar 2, which is
  // reported at its last note, while bar 4 ends the form and stays silent. In the second case A
  // plays as bars 1-2 and 3-4, so its long bar is reported as 2 and 4 at the same column. In the
  // third, b.NVS starts at bar 2 of the form and its second bar becomes bar 3.
  const Case cases[] = {
      // Columns:           :3/4: L4 C D E | F G    (G at 20)
      {"a bar the join closes, not the one the form ends in",
       "section A\nform A A\npart a\n",
       {{"a.NVS", ":3/4: L4 C D E | F G\n"}},
       "part 1, a (a.NVS):\r\n"
       "a.NVS:1:20: warning: bar 2 holds 2 quarters; 3/4 needs 3\r\n"},
      // Columns:           :3/4: L4 C D E | F G A B | C D E |   (bar line at 26)
      {"a long bar in each pass, numbered through the form",
       "section A bars 1-2\nsection B bars 3\nform |: A :| B\npart a\n",
       {{"a.NVS", ":3/4: L4 C D E | F G A B | C D E |\n"}},
       "part 1, a (a.NVS):\r\n"
       "a.NVS:1:26: warning: bar 2 holds 4 quarters; 3/4 needs 3\r\n"
       "a.NVS:1:26: warning: bar 4 holds 4 quarters; 3/4 needs 3\r\n"},
      // Columns of b.NVS:  :2/4: L4 C D | E F G |   (bar line at 22)
      {"a section of another source in another time",
       "section A\nsection B b\nform A B\npart a\n",
       {{"a.NVS", ":3/4: L4 C D E |\n"}, {"b.NVS", ":2/4: L4 C D | E F G |\n"}},
       "part 1, a (a.NVS):\r\n"
       "b.NVS:1:22: warning: bar 3 holds 3 quarters; 2/4 needs 2\r\n"},
      {"bars that fit across the joins",
       "section A\nsection B b\nform A B A\npart a\n",
       {{"a.NVS", ":3/4: L4 C D E |\n"}, {"b.NVS", ":2/4: L4 C D | E F |\n"}},
       ""},
  };
  for (const Case& c : cases) {
    std::string said;
    midi_of(c.piece, c.sources, &said);
    // The whole output is compared, so a report too many fails as well as a missing one. Where the
    // bars fit, even the heading of the part must be absent.
    EXPECT_EQ(said, c.said) << c.name;
  }
}

}  // namespace
}  // namespace nuvor
