// The score of a piece that plays a form: repeats written once between
// repeat bar lines, endings under volta brackets, where every pass reads and
// plays as the form does; everything else written out. Each score is checked
// against the schema, its bars counted, and engraved by LilyPond, whose
// input musicxml2ly writes then holds the repeats and endings.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "support/musicxml_read.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

// A jig of eight bars, A and B of four each.
constexpr const char* kJig =
    ":6/8: T110 L8 G A B > C < B A | G4 B8 D4. | E8 F G A G F | E4. D4. |\n"
    "L8 D E F G A B | > C < B A G4. | A8 B A G F E | D4. G4. |\n";
// The same jig as a tune book ends it: no bar line after its last bar.
constexpr const char* kJigOpenEnd =
    ":6/8: T110 L8 G A B > C < B A | G4 B8 D4. | E8 F G A G F | E4. D4. |\n"
    "L8 D E F G A B | > C < B A G4. | A8 B A G F E | D4. G4.\n";
// A tune of one-bar sections, the sixth at another tempo, the last empty.
constexpr const char* kTune =
    "T96 L4 C D E F | G A B > C | < C1 | E E E E | F F F F | T60 G G G G | |\n";
constexpr const char* kTuneSections =
    "section A bars 1\nsection X bars 2\nsection Y bars 3\nsection Z bars 4\n"
    "section B bars 5\nsection S bars 6\nsection E bars 7\nsection AX bars 1-2\n";

// The first part's bars as a musician would sketch them, one word a bar:
// "|:" a forward repeat, ":|" a backward one (":|x3" of three passes), "[N"
// where ending N's bracket starts, "]" where it closes, "~" where it stays
// open, "." for a bar without any of them.
std::string sketch(const std::string& score) {
  const std::size_t part_end = score.find("</part>");
  std::string text;
  for (std::size_t at = score.find("<measure "); at < part_end;
       at = score.find("<measure ", at + 1)) {
    const std::size_t end = score.find("</measure>", at);
    std::string word;
    // The signs of the bar in the order they stand: a left bar line's
    // ending before its repeat, a right one's ending before its repeat.
    for (std::size_t tag = score.find('<', at); tag < end; tag = score.find('<', tag + 1)) {
      const std::string_view rest = std::string_view(score).substr(tag, end - tag);
      const std::size_t close = rest.find("/>");
      const std::string_view element = rest.substr(0, close);
      if (element.starts_with("<repeat direction=\"forward\"")) word += "|:";
      if (element.starts_with("<ending ")) {
        if (element.find("type=\"start\"") != std::string_view::npos) {
          const std::size_t number = element.find("number=\"") + 8;
          word += "[" + std::string(element.substr(number, element.find('"', number) - number));
        }
        if (element.find("type=\"stop\"") != std::string_view::npos) word += "]";
        if (element.find("type=\"discontinue\"") != std::string_view::npos) word += "~";
      }
      if (element.starts_with("<repeat direction=\"backward\"")) {
        word += ":|";
        const std::size_t times = element.find("times=\"");
        if (times != std::string_view::npos) {
          word += "x" +
                  std::string(element.substr(times + 7, element.find('"', times + 7) - times - 7));
        }
      }
    }
    if (!text.empty()) text += ' ';
    text += word.empty() ? "." : word;
  }
  return text;
}

// Each bar's number, in order.
std::vector<int> bar_numbers(const std::string& score) {
  const std::size_t part_end = score.find("</part>");
  std::vector<int> numbers;
  const std::string tag = "<measure number=\"";
  for (std::size_t at = score.find(tag); at < part_end; at = score.find(tag, at + 1)) {
    numbers.push_back(std::stoi(score.substr(at + tag.size())));
  }
  return numbers;
}

// Runs of blanks and line ends as one blank: musicxml2ly breaks its lines
// where it likes.
std::string collapsed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (!blank) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

// What LilyPond says is wrong with `dir`/score.musicxml, else the .ly text
// musicxml2ly made of it.
std::string engraved(const std::filesystem::path& dir, bool& ok) {
  ok = false;
  const ProcessResult convert =
      run_in_dir(dir, "/usr/bin/musicxml2ly", {"--output=score.ly", "score.musicxml"});
  if (convert.exit_code != 0) return "musicxml2ly: " + convert.err;
  const ProcessResult engrave =
      run_in_dir(dir, "/usr/bin/lilypond", {"--png", "--output=score", "score.ly"});
  if (engrave.exit_code != 0 || engrave.err.find("error") != std::string::npos ||
      engrave.err.find("Junking") != std::string::npos) {
    return "lilypond: " + engrave.err;
  }
  ok = true;
  return collapsed(read_file(dir / "score.ly").value_or(""));
}

struct Case {
  const char* what;
  const char* piece;              // after the sections of kTuneSections
  std::vector<std::string> args;  // before the piece
  const char* bars;               // the sketch of the first part
  // What musicxml2ly's LilyPond input holds, and what it must not.
  std::vector<std::string> engraved;
  std::vector<std::string> absent;
};

TEST(MusicXmlRepeats, TheFormIsWrittenWithRepeatSignsAndEndingsWhereTheyHold) {
  const Case cases[] = {
      {"the jig, AABB",
       "section JA jig.NVS bars 1-4\nsection JB jig.NVS bars 5-8\n"
       "form |: JA :| |: JB :|\npart jig.NVS\n",
       {},
       "|: . . :| |: . . :|",
       {"\\repeat volta 2 {", "\\repeat volta 2 {"},
       {"\\alternative"}},
      {"a last ending that ends the source without a bar line",
       "section JA open.NVS bars 1-6\nsection J1 open.NVS bars 7\nsection J2 open.NVS bars 8\n"
       "form |: JA [1 J1 :| [2 J2\npart open.NVS\n",
       {},
       "|: . . . . . [1]:| [2~",
       {"\\repeat volta 2", "\\alternative"},
       {}},
      {"a section played twice in a row",
       "form A A B B\npart tune\n",
       {},
       "|::| |::|",
       {"\\repeat volta 2"},
       {"\\alternative"}},
      {"AABA with two endings",
       "form |: A [1 X :| [2 Y B A\npart tune\n",
       {},
       "|: [1]:| [2~ . .",
       {"\\repeat volta 2", "\\alternative"},
       {}},
      {"three endings",
       "form |: A [1 X :| [2 Y :| [3 Z B\npart tune\n",
       {},
       "|: [1]:|x3 [2]:|x3 [3~ .",
       {"\\repeat volta 3", "\\alternative"},
       {}},
      {"a repeat followed by a section without notes",
       "form A A E\npart tune\n",
       {},
       "|::|",
       {"\\repeat volta 2"},
       {"\\alternative"}},
      {"a section of bars",
       "form AX AX B\npart tune\n",
       {},
       "|: :| .",
       {"\\repeat volta 2"},
       {"\\alternative"}},
      {"two parts, one form",
       "form |: A [1 X :| [2 Y\npart tune\npart tune name=Low transpose=-12\n",
       {},
       "|: [1]:| [2~",
       {"\\repeat volta 2", "\\alternative"},
       {}},
      // Written out.
      {"a form no repeat sign expresses", "form A B A\npart tune\n", {}, ". . .", {}, {"\\repeat"}},
      {"a repeat that would come back at the tempo of its end",
       "form A |: X S :|\npart tune\n",
       {},
       ". . . . .",
       {},
       {"\\repeat"}},
      {"parts with different forms",
       "form |: A :|\npart tune\npart tune name=Two form=\"A B\"\n",
       {},
       ". .",
       {},
       {"\\repeat"}},
      {"bars chosen on the command line",
       "form |: A :| |: B :|\npart tune\n",
       {"--from-bar", "2", "--to-bar", "3"},
       ". .",
       {},
       {"\\repeat"}},
  };
  TempDir dir("nuvor-musicxml-repeats");
  std::vector<std::future<std::string>> engravings;
  const bool lilypond = std::filesystem::exists("/usr/bin/musicxml2ly") &&
                        std::filesystem::exists("/usr/bin/lilypond");
  const bool schema = std::filesystem::exists(musicxml_schema_dir() / "musicxml.xsd");
  int index = 0;
  for (const Case& c : cases) {
    const std::string folder = "case" + std::to_string(index++);
    dir.write(folder + "/tune.NVS", kTune);
    dir.write(folder + "/jig.NVS", kJig);
    dir.write(folder + "/open.NVS", kJigOpenEnd);
    dir.write(folder + "/song.piece", std::string("piece Song\n") + kTuneSections + c.piece);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", "song.piece", "-o", "score.musicxml"});
    const ProcessResult run = run_in_dir(dir / folder, NVS2MID_BINARY, args);
    ASSERT_EQ(run.exit_code, 0) << c.what << ": " << run.err;
    const std::filesystem::path score = dir / folder / "score.musicxml";
    const std::string text = read_file(score).value_or("");
    EXPECT_EQ(sketch(text), c.bars) << c.what;
    std::vector<int> counted(bar_numbers(text).size());
    for (std::size_t i = 0; i < counted.size(); ++i) counted[i] = static_cast<int>(i) + 1;
    // Numbered as written (bars chosen keep the numbers the form plays them at).
    if (c.args.empty()) {
      EXPECT_EQ(bar_numbers(text), counted) << c.what;
    }
    if (schema) {
      EXPECT_EQ(schema_problems(score), "") << c.what;
    }
    if (!lilypond) continue;
    engravings.push_back(std::async(std::launch::async, [&dir, folder, &c] {
      bool ok = false;
      const std::string ly = engraved(dir / folder, ok);
      if (!ok) return std::string(c.what) + ": " + ly;
      std::string problems;
      std::size_t from = 0;
      for (const std::string& wanted : c.engraved) {
        from = ly.find(wanted, from);
        if (from == std::string::npos) return std::string(c.what) + ": no " + wanted;
        ++from;
      }
      for (const std::string& unwanted : c.absent) {
        if (ly.find(unwanted) != std::string::npos) problems += c.what + (": " + unwanted);
      }
      return problems;
    }));
  }
  for (auto& engraving : engravings) EXPECT_EQ(engraving.get(), "");
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
