// The piano roll, parsed by a real XML parser (Python's ElementTree) and
// compared with the listing of the same piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/compile.hpp"
#include "output/piano_roll_writer.hpp"
#include "support/both_engines.hpp"
#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;

// Prints on its first line the picture's width and height and the counts of
// lines (systems), note shapes, continued note shapes, bar lines and markers;
// then one line per note shape: its width and its title. Fails (status 1)
// when the file is not well-formed XML.
constexpr const char* kSvgSummary = R"(
import sys, xml.etree.ElementTree as E
ns = '{http://www.w3.org/2000/svg}'
root = E.parse(sys.argv[1]).getroot()
assert root.tag == ns + 'svg', root.tag
def shapes(tag, cls):
    return [e for e in root.iter(ns + tag) if cls in (e.get('class') or '').split()]
notes = shapes('rect', 'note')
print(root.get('width'), root.get('height'), len(shapes('rect', 'roll')), len(notes),
      len(shapes('rect', 'note-cont')), len(shapes('line', 'barline')), len(shapes('text', 'marker')))
for note in notes:
    print(note.get('width'), note.find(ns + 'title').text)
)";

struct Roll {
  bool parsed = false;
  std::string errors;
  int width = 0;
  int height = 0;
  int lines = 0;
  int notes = 0;
  int continued = 0;
  int bar_lines = 0;
  int markers = 0;
  std::vector<std::string> titles;  // sorted
  std::vector<double> widths;       // of the note shapes, in drawing order
  std::uintmax_t bytes = 0;
  bool cut_short = false;
};

Roll draw(std::string_view source, std::int16_t whole_ticks = 192) {
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  std::string console;
  StringSink console_sink(console);
  TextWriter console_text(console_sink);
  PieceExtent extent;
  compile(source, extent, console_text, settings);

  std::string svg;
  StringSink svg_sink(svg);
  Roll roll;
  {
    TextWriter svg_text(svg_sink);
    PianoRollWriter writer(svg_text, whole_ticks, extent);
    compile(source, writer, console_text, settings);
    writer.finish();
    roll.cut_short = writer.cut_short();
  }
  TempDir dir("nvs2mid-roll");
  const auto file = dir.write("roll.svg", svg);
  roll.bytes = svg.size();
  ProcessOptions options;
  options.args = {"python3", "-c", kSvgSummary, file.string()};
  const ProcessResult run = run_process("/usr/bin/env", options);
  roll.errors = run.err;
  if (run.exit_code != 0) return roll;
  roll.parsed = true;
  std::istringstream in(run.out);
  in >> roll.width >> roll.height >> roll.lines >> roll.notes >> roll.continued >> roll.bar_lines >>
      roll.markers;
  double width = 0;
  std::string title;
  while (in >> width && std::getline(in >> std::ws, title)) {
    roll.widths.push_back(width);
    roll.titles.push_back(title);
  }
  std::sort(roll.titles.begin(), roll.titles.end());
  return roll;
}

struct Expected {
  int notes = 0;
  int bars = 0;
  int markers = 0;                  // tempo, key and time lines
  std::vector<std::string> titles;  // "C4 velocity 64", sorted
};

// Read from the listing: every note line with gate and velocity above 0 and a
// number up to 127 is one shape, named as the listing names it.
Expected expect_from_listing(std::string_view source, std::int16_t whole_ticks = 192) {
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  const CompiledText compiled = testing::compile_both(source, settings);
  Expected e;
  std::istringstream in(compiled.listing);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "BAR") ++e.bars;
    if (first == "TEMPO" || first == "TIME" || first == "WITH") ++e.markers;
    if (first.empty() || !std::isdigit(static_cast<unsigned char>(first[0]))) continue;
    if (line.find("PAUSE") != std::string::npos) continue;
    int step = 0, gate = 0, velocity = 0;
    words >> step >> gate >> velocity;
    std::string name, octave;
    words >> name >> octave;
    if (std::stoi(first) > 127 || gate <= 0 || velocity <= 0) continue;
    ++e.notes;
    e.titles.push_back(name + octave + " velocity " + std::to_string(velocity));
  }
  std::sort(e.titles.begin(), e.titles.end());
  return e;
}

struct Piece {
  const char* name;
  const char* source;
};

void PrintTo(const Piece& c, std::ostream* os) {
  *os << c.name;
}

const Piece kPieces[] = {
    {"melody", "L4 C D E F | G A B >C |\n"},
    {"chords_and_rests", "(CEG)2 R4 (DF+A)4 | R1 | (<B >DG)1 |\n"},
    {"high_and_silent_notes", "O10 C D O4 E V0 F @V100 G | Q0 A B |\n"},
    {"settings_are_marked", "T90 :3/4: :2: C D E | T120 :-3: :4/4: F G A B |\n"},
    {"sharp_names_after_a_sharp_key", ":1: F G C+ | :-1: B A |\n"},
};

class PianoRoll : public ::testing::TestWithParam<Piece> {};

TEST_P(PianoRoll, HasOneShapePerSoundingNoteAndOneLinePerBar) {
  const Piece& piece = GetParam();
  const Roll roll = draw(piece.source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  const Expected expected = expect_from_listing(piece.source);
  EXPECT_EQ(roll.notes, expected.notes);
  EXPECT_EQ(roll.titles, expected.titles);
  EXPECT_EQ(roll.bar_lines, expected.bars);
  EXPECT_EQ(roll.markers, expected.markers);
  EXPECT_EQ(roll.continued, 0);  // all these pieces fit on one line of the roll
  EXPECT_GT(roll.width, 0);
  EXPECT_GT(roll.height, 0);
}

INSTANTIATE_TEST_SUITE_P(Pieces, PianoRoll, ::testing::ValuesIn(kPieces),
                         [](const auto& info) { return std::string(info.param.name); });

// 40 bars of 4/4 take three lines of 16 whole notes; a whole note tied over
// the end of the first line continues at the start of the second.
TEST(PianoRollLayout, LongPieceWrapsIntoLinesOfTheSameWidth) {
  std::string source;
  for (int bar = 0; bar < 15; ++bar) source += "L4 C D E F |\n";
  // G2 ends bar 15 + 1/2; the C1 after it sounds across the end of the line.
  source += "L2 G >C1 <E2 |\n";
  for (int bar = 17; bar <= 40; ++bar) source += "L4 C D E F |\n";
  const Roll short_piece = draw("L4 C D E F | L2 G >C1 <E2 |\n");
  const Roll roll = draw(source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  EXPECT_EQ(short_piece.lines, 1);
  EXPECT_EQ(roll.lines, 3);
  EXPECT_EQ(roll.width, short_piece.width);
  const Expected expected = expect_from_listing(source);
  EXPECT_EQ(roll.notes, expected.notes);
  EXPECT_EQ(roll.continued, 1);
  EXPECT_EQ(roll.bar_lines, 40);
}

// At 96 pixels to the whole note, a quarter note's 48 ticks are 24 pixels.
// C4^ sounds 54 ticks, but the next C starts at 48: its shape ends there, as
// the note heard does.
TEST(PianoRollLayout, TieToTheSamePitchEndsWhereThePitchStartsAgain) {
  const Roll roll = draw("L4 C^ C E^ D |\n");
  ASSERT_TRUE(roll.parsed) << roll.errors;
  ASSERT_EQ(roll.widths.size(), 4u);
  std::vector<double> widths = roll.widths;
  std::sort(widths.begin(), widths.end());
  // C^ cut at 48 ticks: 24 px; the plain C and D sound 42 ticks: 21 px each;
  // E^ is followed by another pitch and keeps its 54 ticks: 27 px.
  EXPECT_EQ(widths, (std::vector<double>{21, 21, 24, 27}));
}

TEST(PianoRollLayout, PieceFarLongerThanThePictureIsCutShortAndStaysSmall) {
  // 16000 whole rests fill the picture; the note after them starts exactly
  // where it ends, and is not drawn.
  std::string source;
  for (int i = 0; i < 16000; ++i) source += "R1 ";
  source += "C4 |\n";
  const Roll roll = draw(source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  EXPECT_TRUE(roll.cut_short);
  EXPECT_EQ(roll.lines, PianoRollWriter::kMaxSystems);
  EXPECT_EQ(roll.notes, 0);
  EXPECT_LT(roll.bytes, 8u * 1024 * 1024);
}

TEST(PianoRollLayout, EmptyPieceIsStillAPicture) {
  const Roll roll = draw("");
  ASSERT_TRUE(roll.parsed) << roll.errors;
  EXPECT_EQ(roll.notes, 0);
  EXPECT_GT(roll.height, 0);
}

TEST(PianoRollLayout, TimesAtOtherResolutionsLandInTheSameBars) {
  // The same two bars at 96 and at 1000 ticks per whole note draw alike.
  const char* source = "L4 C D E F | G2 A2 |\n";
  const Roll at96 = draw(source, 96);
  const Roll at1000 = draw(source, 1000);
  ASSERT_TRUE(at96.parsed && at1000.parsed);
  EXPECT_EQ(at96.width, at1000.width);
  EXPECT_EQ(at96.height, at1000.height);
  EXPECT_EQ(at96.notes, 6);
  EXPECT_EQ(at1000.notes, 6);
}

}  // namespace
}  // namespace nuvor
