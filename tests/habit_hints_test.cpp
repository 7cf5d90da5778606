// The hints for habits from other notations: what each finds, where, and
// the fix it offers; what it must leave alone (the notation's own forms, the
// examples, the guide); and how nvs2mid gives them among its messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compile/habit_finder.hpp"
#include "core/diagnostic_table.hpp"

#ifdef NVS2MID_BINARY
#include "support/run_process.hpp"
#endif

namespace nuvor {
namespace {

// A hint as the table below writes it: "LINE:COL NAME | FIX | REPLACEMENT".
std::string shown(const Hint& hint) {
  // The place comes first, so a wrong line or column shows up in a failed comparison as readily as
  // wrong wording. A hint with an empty replacement still gets its last separator: the rows for
  // endings therefore close with a bar and one blank, and that blank counts in the comparison.
  return std::to_string(hint.at.line) + ":" + std::to_string(hint.at.column) + " " +
         std::string(diagnostic_info(hint.id).name) + " | " + hint.fix + " | " + hint.replacement;
}

// Keeps the hints in the order they are reported and sorts nothing, so the tables below check the
// finder's order as well as its findings.
class Collected final : public HintReceiver {
 public:
  void found(Hint&& hint) override { hints.push_back(std::move(hint)); }
  std::vector<Hint> hints;
};

// The hints of a source fed `piece` bytes at a time.
std::vector<std::string> hints_of(std::string_view source, std::size_t piece = 1 << 20,
                                  const HintSwitches& switches = {}) {
  // Declared before the finder that reports into it, so it is also destroyed after it.
  Collected collected;
  HabitFinder finder(collected, switches);
  // The last piece may be shorter, as substr stops at the end of the source. The default of 1 <<
  // 20 bytes hands each table source over in a single feed. An empty source never enters the loop
  // and reaches finish() alone.
  for (std::size_t at = 0; at < source.size(); at += piece) {
    const std::string_view part = source.substr(at, piece);
    finder.feed(part.data(), part.size());
  }
  // Some habits can't be decided until what follows them is known. At the end of the source
  // nothing more comes, so finish() has to run before the hints are read; the last row of
  // kFindings, "C |:", covers this.
  finder.finish();
  std::vector<std::string> shown_hints;
  for (const Hint& hint : collected.hints) shown_hints.push_back(shown(hint));
  return shown_hints;
}

using Lines = std::vector<std::string>;

// One row of the table: a source and the complete list of hints expected from it, in order. The
// source is a plain C string, so a zero byte would cut it short.
struct HintCase {
  const char* what;
  const char* source;
  Lines hints;
};

// Columns count characters from 1, as the compile's own reports do.
const HintCase kFindings[] = {
    {"a b after a letter, meant as a flat",
     "T120 L4 Bb Eb C",
     {"1:9 habit-flat-b | write B- for B flat | B-",
      "1:12 habit-flat-b | write E- for E flat | E-"}},
    {"dynamics words",
     "C4 mf D pp E ff",
     {"1:4 habit-dynamics | write the loudness as a velocity: @V80 for mf | @V80",
      "1:9 habit-dynamics | write the loudness as a velocity: @V33 for pp | @V33",
      "1:14 habit-dynamics | write the loudness as a velocity: @V112 for ff | @V112"}},
    {"a percent comment, mended into quoted text",
     "C D\n% a comment\nE",
     {"2:1 habit-comment | write \"a comment, with the closing quote at the start of the next "
      "line | \"a comment\n\""}},
    {"a slash comment after music",
     "C // two slashes\n",
     {"1:3 habit-comment | write \"two slashes, with the closing quote at the start of the next "
      "line | \"two slashes\n\""}},
    {"a hash comment opening its line, the habits inside it not hinted",
     "# Bb mf\nC",
     {"1:1 habit-comment | write \"Bb mf, with the closing quote at the start of the next line "
      "| \"Bb mf\n\""}},
    {"repeat bars",
     "|: C D :|",
     {"1:1 habit-repeat | write the repeated bars out, or play them "
      "again from a piece file's form | |",
      "1:8 habit-repeat | write the repeated bars out, or play them "
      "again from a piece file's form | |"}},
    {"first and second endings",
     "[1 C D ] [2 E F ]",
     {"1:1 habit-ending | write the bars of each ending out in full | ",
      "1:10 habit-ending | write the bars of each ending out in full | "}},
    {"octave marks after the letter, the last letter of a run",
     "c' d, CDE, F",
     {"1:1 habit-octave-mark | write >c for c': > goes an octave up, < an octave down, O sets "
      "one | >c",
      "1:4 habit-octave-mark | write <d for d,: > goes an octave up, < an octave down, O sets "
      "one | <d",
      "1:9 habit-octave-mark | write <E for E,: > goes an octave up, < an octave down, O sets "
      "one | <E"}},
    {"abc's rest, with and without a length",
     "z4 C z D",
     {"1:1 habit-rest-z | write R4 for z4: a rest is R (or P), with its length as a note's | R4",
      "1:6 habit-rest-z | write R for z: a rest is R (or P), with its length as a note's | R"}},
    {"the German H",
     "H2 h C",
     {"1:1 habit-german-h | write B for H, and B- for the German B | B",
      "1:4 habit-german-h | write b for h, and B- for the German B | b"}},
    {"carriage returns take no column",
     "C\r\n  Bb\r\n",
     {"2:3 habit-flat-b | write B- for B "
      "flat | B-"}},
    {"a UTF-8 character is one column",
     "\"\xC3\xA9t\xC3\xA9\n\" Bb",
     {"2:3 habit-flat-b | write B- for B flat | B-"}},
    // Music written without blanks: each habit straight after lengths,
    // dots and marks.
    {"repeat bars between notes",
     "C8|:D4 E:|F",
     {"1:3 habit-repeat | write the repeated bars out, or play them "
      "again from a piece file's form | |",
      "1:9 habit-repeat | write the repeated bars out, or play them "
      "again from a piece file's form | |"}},
    {"abc's rest after a length",
     "L8C4z4D",
     {"1:5 habit-rest-z | write R4 for z4: a rest is R (or P), with its length as a note's | R4"}},
    {"a dynamics word after a length and before a bar line",
     "(ceg)4ff|C4mf8D",
     {"1:7 habit-dynamics | write the loudness as a velocity: @V112 for ff | @V112"}},
    {"an octave mark and a flat after lengths",
     "C4c'8C4Bb8",
     {"1:3 habit-octave-mark | write >c for c': > goes an octave up, < an octave down, O sets "
      "one | >c",
      "1:8 habit-flat-b | write B- for B flat | B-"}},
    {"an ending after a length",
     "C4[1D",
     {"1:3 habit-ending | write the bars of each ending out in full | "}},
    {"a hash comment after a line of notes and lengths",
     "C4D4\n# Bb\nE",
     {"2:1 habit-comment | write \"Bb, with the closing quote at the start of the next line "
      "| \"Bb\n\""}},
    {"the end of the piece decides what waited",
     "C |:",
     {"1:3 habit-repeat | write the repeated "
      "bars out, or play them again from a "
      "piece file's form | |"}},
};

// The whole lists are compared, so an extra, missing or misplaced hint fails its row just as a
// wrong text does.
TEST(HabitHints, FindEachHabitWithItsPlaceAndFix) {
  for (const HintCase& c : kFindings) {
    EXPECT_EQ(hints_of(c.source), c.hints) << c.what;
  }
}

// However the bytes arrive, the same hints come out.
TEST(HabitHints, AreTheSameWhateverPiecesTheSourceComesIn) {
  // The rows are those of the test above, so a new row there is checked for split input without
  // further work.
  for (const HintCase& c : kFindings) {
    // One byte at a time parts every two-byte mark, the UTF-8 letters and each \r\n. The larger
    // sizes move the cuts about: "C |:" arrives as "C " and "|:" in twos, but as "C |" and ":" in
    // threes, where the bar must be remembered from one feed to the next.
    for (std::size_t piece : {1u, 2u, 3u, 7u}) {
      EXPECT_EQ(hints_of(c.source, piece), c.hints) << c.what << ", " << piece << " at a time";
    }
  }
}

TEST(HabitHints, LeaveTheNotationsOwnFormsAlone) {
  // Each row gathers forms that resemble a habit but belong to the notation. In the Ctrl-Z row the
  // blank after \x1a also ends the escape: C++ takes every hex digit that follows, so a B written
  // straight after it would become part of the number.
  const struct {
    const char* what;
    const char* source;
  } cases[] = {
      {"notes, lengths, dots and ties", "T120 L4 C D4 E8. F2.. G^ A B"},
      {"accidentals", "C# D+ E- F= :#3: :-2: :+1: :0:"},
      {"signatures around bar lines", "C | :3/4: D |:4/4: E :2:| F :3/8:|"},
      {"settings", "V15 @V80 Q7 O4 > < K60 M M3 S5 @3 @W2 Y5,3 Z1,2 z3,4 !"},
      {"chords, groups, lists and tuplets", "(CEG)4 _C (CEG)[C4 C8 C8] (CEG)*8 {CDE}4"},
      {"rests", "R4 P4 r p"},
      {"lower-case notes run together", "cbag bb eb"},
      {"quoted text", "\"Bb mf % here // c' [1 |: H z4\n\" C"},
      {"what follows a Ctrl-Z", "C \x1a Bb mf"},
      {"a word that only starts like a habit", "C mfa D ppp E"},
      {"dynamics letters written as notes", "{fff}2 (ff)4 [pp] C8 pp8 mf. >ff <pp_C ff^ pp*8"},
  };
  for (const auto& c : cases) {
    // The sources go in as one piece here; only the rows of kFindings are also fed in small ones.
    const Lines hints = hints_of(c.source);
    // ppp is a dynamics mark: the last case holds one, and only that one.
    if (std::string_view(c.what).starts_with("a word")) {
      // An ASSERT, since the next line reads hints[0], which an empty list doesn't have.
      ASSERT_EQ(hints.size(), 1u) << c.what;
      // In "C mfa D ppp E" the ppp starts at column 9. A hint on mfa would stand at 1:3, so count
      // and place together show that mfa was passed over.
      EXPECT_TRUE(hints[0].starts_with("1:9 habit-dynamics")) << hints[0];
    } else {
      EXPECT_EQ(hints, Lines{}) << c.what;
    }
  }
}

// The switches are the third argument of hints_of, so the piece size must be given too. At 64
// bytes both sources still go in whole.
TEST(HabitHints, SwitchesTurnThemOff) {
  HintSwitches none;
  none.turn_all_off();
  // With the default switches this source holds three habits: the flat, the dynamics word and the
  // percent comment.
  EXPECT_EQ(hints_of("Bb mf % x", 64, none), Lines{});
  HintSwitches no_flat_b;
  // Only the flat is silenced. The mf after it must still be found, and at its true column, 4: a
  // habit that is switched off still takes up its characters.
  no_flat_b.turn_off(DiagnosticId::kHabitFlatB);
  EXPECT_EQ(hints_of("Bb mf", 64, no_flat_b),
            Lines{"1:4 habit-dynamics | write the loudness as a velocity: @V80 for mf | @V80"});
}

#ifdef NUVOR_SOURCE_DIR
// Read in binary, so carriage returns reach the finder as they stand in the file. A file that
// can't be opened gives an empty text; for the guide that means no blocks, which the count at the
// end of the test below catches.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The bundled examples and every example of the notation guide are written
// as the notation means them: no hint may fire on them.
TEST(HabitHints, NoneOnTheExamplesOrTheGuide) {
  const std::filesystem::path root(NUVOR_SOURCE_DIR);
  int sources = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "examples")) {
    // The comparison minds case: a file ending in .nvs is passed over.
    if (entry.path().extension() != ".NVS") continue;
    EXPECT_EQ(hints_of(file_text(entry.path())), Lines{}) << entry.path();
    ++sources;
  }
  // Without this count the test would pass on a directory where the loop found no source to check.
  EXPECT_GT(sources, 0);
  const std::string guide = file_text(root / "docs" / "notation.md");
  int blocks = 0;
  for (std::size_t at = guide.find("```nvs\n"); at != std::string::npos;
       at = guide.find("```nvs\n", at + 1)) {
    // Seven is the length of the opening fence: three backticks, nvs and the newline. The block's
    // text starts right after it.
    const std::size_t start = at + 7;
    const std::size_t end = guide.find("```", start);
    // An unclosed block ends the test here; otherwise the rest of the guide would be taken for
    // notation.
    ASSERT_NE(end, std::string::npos);
    // A fenced block in a list is indented; its lines lose the indent.
    std::string block;
    std::istringstream lines(guide.substr(start, end - start));
    for (std::string line; std::getline(lines, line);) {
      // Every leading blank goes, however deep the indent: "   C D" becomes "C D". A line that is
      // empty or all blanks makes find_first_not_of return npos, which substr would answer with an
      // exception; min turns it into the line's length, so such a line becomes an empty one.
      block += line.substr(std::min(line.find_first_not_of(' '), line.size())) + "\n";
    }
    EXPECT_EQ(hints_of(block), Lines{}) << block;
    ++blocks;
  }
  // Guards against a changed fence style: if the search no longer matched the blocks, the loop
  // would check nothing and still pass.
  EXPECT_GT(blocks, 10);
}
#endif

}  // namespace

#ifdef NVS2MID_BINARY
namespace testing {
namespace {

// nvs2mid gives the hints among its other messages, in the order of the
// source: a hint at an error comes just before it, as its explanation.
TEST(Nvs2midHints, ComeInTheSourcesOrderAndCanBeTurnedOff) {
  // The three lines of the source give a hint, an ordinary warning and then a hint together with
  // an error at the same place, so one run shows how the kinds are merged.
  TempDir dir("nvs2mid-hints");
  dir.write("h.NVS", "T120 L4 Bb C |\nK5 D |\n% the end\n");
  const auto run = [&](std::vector<std::string> extra) {
    // Colour is off so that no escape sequences break up the texts searched for below. The extra
    // switches go last, after the output name.
    std::vector<std::string> args = {"-q", "--color", "never", "h.NVS", "-o", "h.mid"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_in_dir(dir.path(), NVS2MID_BINARY, args);
  };
  const ProcessResult all = run({});
  EXPECT_EQ(all.exit_code, 3);
  // The text runs on through the excerpt and the note, so nothing may come between them. Eight
  // blanks before the caret put it under column 9, where the B of Bb stands.
  const std::size_t flat_b = all.err.find(
      "h.NVS:1:9: warning: a b after a note letter is another note B, not a flat "
      "[-Whabit-flat-b]\nT120 L4 Bb C |\n        ^\nh.NVS:1:9: note: write B- for B flat\n");
  const std::size_t key = all.err.find("h.NVS:2:1: warning: ");
  const std::size_t comment = all.err.find(
      "h.NVS:3:1: warning: % starts no comment here: a comment goes in double quotes "
      "[-Whabit-comment]\n");
  const std::size_t error = all.err.find("h.NVS:3:1: error: '%' can't stand here");
  // All four must be found before their order is compared. npos is the largest size_t, so a
  // missing error would otherwise count as coming after the comment.
  ASSERT_NE(flat_b, std::string::npos) << all.err;
  ASSERT_NE(key, std::string::npos) << all.err;
  ASSERT_NE(comment, std::string::npos) << all.err;
  ASSERT_NE(error, std::string::npos) << all.err;
  EXPECT_LT(flat_b, key);
  EXPECT_LT(key, comment);
  EXPECT_LT(comment, error);

  const ProcessResult quiet = run({"-w"});
  EXPECT_EQ(quiet.err.find("[-Whabit"), std::string::npos) << quiet.err;
  EXPECT_NE(quiet.err.find("h.NVS:2:1: warning: "), std::string::npos);

  // A single hint's switch leaves the others on: the comment hint must still be there.
  const ProcessResult one_off = run({"-Wno-habit-flat-b"});
  EXPECT_EQ(one_off.err.find("[-Whabit-flat-b]"), std::string::npos) << one_off.err;
  EXPECT_NE(one_off.err.find("[-Whabit-comment]"), std::string::npos) << one_off.err;

  // A misspelt hint name is refused with status 2 instead of being ignored, and the message lists
  // the known names, starting with habit-flat-b.
  const ProcessResult unknown = run({"-Wno-habit-kazoo"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("unknown hint habit-kazoo (habit-flat-b, "), std::string::npos)
      << unknown.err;
}

// A source whose only reports are hints is read once: the hints carry their
// places. However many there are, and whatever else is said, each comes once,
// with its excerpt, in the order of the source.
TEST(Nvs2midHints, EachComesOnceInOrderWhateverElseIsSaid) {
  struct Case {
    const char* what;
    std::string source;
    int lines_with_a_hint;
    bool warning_too;
  };
  std::string many;
  // Seventy lines with one hint each, so line n of the source carries the n-th hint.
  for (int line = 1; line <= 70; ++line) many += "Bb C |\n";
  // Past some hundred kilobytes the hints are found beside the compile.
  std::string long_tail;
  // At 20 bytes a line this makes 240,000 bytes. The lines hold no habit, so the expected hints
  // don't change, and >C< goes up an octave and back down, so the pitch doesn't climb however
  // often the line repeats.
  for (int line = 0; line < 12000; ++line) long_tail += "C D E F G A B >C< |\n";
  const Case cases[] = {
      {"hints alone", "Bb C |\nEb C |\n", 2, false},
      {"more hints than are kept", many, 70, false},
      {"a hint and a warning after it", "Bb C |\nK5 D |\n", 1, true},
      {"a long source's hints alone", "Bb C |\nEb C |\n" + long_tail, 2, false},
      {"more hints than are kept in a long source", many + long_tail, 70, false},
      {"a hint and a warning in a long source", "Bb C |\nK5 D |\n" + long_tail, 1, true},
  };
  for (const Case& c : cases) {
    TempDir dir("nvs2mid-hints-once");
    dir.write("h.NVS", c.source);
    const ProcessResult run =
        run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "--color", "never", "h.NVS", "-o", "h.mid"});
    EXPECT_EQ(run.exit_code, 0) << c.what << "\n" << run.err;
    // Moves past each hint once it is matched. The next search starts there, so a hint given out
    // of the source's order isn't found and fails the assertion.
    std::size_t from = 0;
    for (int line = 1; line <= c.lines_with_a_hint; ++line) {
      const std::string head = "h.NVS:" + std::to_string(line) +
                               ":1: warning: a b after a note "
                               "letter is another note B, not a flat [-Whabit-flat-b]\n";
      const std::size_t at = run.err.find(head, from);
      ASSERT_NE(at, std::string::npos) << c.what << ": line " << line << "\n" << run.err;
      EXPECT_EQ(run.err.find(head, at + 1), std::string::npos) << c.what << ": said twice";
      const std::size_t line_start = [&] {
        std::size_t start = 0;
        for (int l = 1; l < line; ++l) start = c.source.find('\n', start) + 1;
        return start;
      }();
      const std::string text =
          c.source.substr(line_start, c.source.find('\n', line_start) - line_start);
      // Right after the message must come the source line and a caret at column 1. The 3 counts
      // the newline, the caret and the newline after it: for "Bb C |" nine characters are
      // compared. Output that ends early compares unequal.
      EXPECT_EQ(run.err.compare(at + head.size(), text.size() + 3, text + "\n^\n"), 0)
          << c.what << ": line " << line << "\n"
          << run.err;
      from = at + head.size();
    }
    // The key signature's own warning, not a hint.
    const std::size_t warning = run.err.find("h.NVS:2:1: warning: a key number");
    EXPECT_EQ(warning != std::string::npos, c.warning_too) << c.what << "\n" << run.err;
    if (c.warning_too) {
      EXPECT_GT(warning, run.err.find("h.NVS:1:1: warning: "));
    }
  }
}

// The listing compiler gives no hints: its console text is as it always was.
TEST(Nvs2midHints, NuvorSaysNothingOfThem) {
  // The source holds two habits that nvs2mid would report, a flat and a dynamics word. Here the
  // run must succeed with nothing on its standard output.
  TempDir dir("nuvor-hints");
  dir.write("h.NVS", "T120 L4 Bb mf C |\n");
  const ProcessResult run = run_in_dir(dir.path(), NUVOR_BINARY, {"h"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
}

// A piece's part gets its hints under its heading, as its other reports.
TEST(Nvs2midHints, APiecesPartGetsItsHints) {
  // The part is named without its extension in the piece file and read from tune.NVS.
  TempDir dir("nvs2mid-piece-hints");
  dir.write("tune.NVS", "T120 L4 Eb C |\n");
  dir.write("duo.piece", "part tune\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "--color", "never", "duo.piece"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The place names the part's own file and counts in its lines, not in those of duo.piece: the E
  // of Eb is at column 9 of tune.NVS.
  EXPECT_NE(run.err.find("tune.NVS:1:9: warning: a b after a note letter is another note B, not "
                         "a flat [-Whabit-flat-b]"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("tune.NVS:1:9: note: write E- for E flat"), std::string::npos);
}

}  // namespace
}  // namespace testing
#endif

}  // namespace nuvor
