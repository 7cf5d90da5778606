// The piano roll, parsed by a real XML parser (Python's ElementTree) and
// compared with the listing of the same piece and with its layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "formats/roll/piano_roll_writer.hpp"
#include "formats/roll/roll_picture_names.hpp"
#include "support/both_engines.hpp"
#include "support/memory_pictures.hpp"
#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::PicturesInMemory;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;
using Layout = PianoRollLayout;

// For each picture named, prints four lines: the picture's width and
// height, the counts of lines, note shapes, continued note shapes, bar
// lines and markers, and the smallest font size of any text; its marker
// texts; the names on its pitch axis, top to bottom, line after line; the
// text of its head and foot. Then one line per note shape: its width and
// its title. Fails (status 1) when a file is not well-formed XML.
constexpr const char* kSvgSummary = R"(
import re, sys, xml.etree.ElementTree as E
ns = '{http://www.w3.org/2000/svg}'
for name in sys.argv[1:]:
    root = E.parse(name).getroot()
    assert root.tag == ns + 'svg', root.tag
    def shapes(tag, cls):
        return [e for e in root.iter(ns + tag) if cls in (e.get('class') or '').split()]
    notes = shapes('rect', 'note')
    sizes = [float(s) for s in re.findall(r'font-size:\s*([0-9.]+)px', root.find(ns + 'style').text)]
    sizes += [float(e.get('font-size').rstrip('px')) for e in root.iter() if e.get('font-size')]
    print(root.get('width'), root.get('height'), len(shapes('rect', 'roll')), len(notes),
          len(shapes('rect', 'note-cont')), len(shapes('line', 'barline')),
          len(shapes('text', 'marker')), min(sizes))
    print('|'.join(e.text for e in shapes('text', 'marker')))
    print(' '.join(e.text for e in shapes('text', 'axis')))
    print('|'.join(''.join(e.itertext()) for e in shapes('text', 'part')))
    for note in notes:
        print(note.get('width'), note.find(ns + 'title').text.split(' at ')[0])
    print('.')
)";

struct Picture {
  int width = 0;
  int height = 0;
  int lines = 0;
  int notes = 0;
  int continued = 0;
  int bar_lines = 0;
  int markers = 0;
  double smallest_text = 0;
  std::string marker_texts;         // "|" between them
  std::vector<std::string> axis;    // every line's, top to bottom
  std::string parts;                // head and foot
  std::vector<std::string> titles;  // sorted
  std::vector<double> widths;       // of the note shapes, in drawing order
  std::uintmax_t bytes = 0;
};

struct Roll {
  bool parsed = false;
  std::string errors;
  std::vector<Picture> pictures;
  std::vector<int> opened;
  bool cut_short = false;
  int layout_width = 0;
  const Picture& first() const { return pictures.front(); }
  int total(int Picture::*count) const {
    int sum = 0;
    for (const Picture& p : pictures) sum += p.*count;
    return sum;
  }
  std::vector<std::string> all_titles() const {
    std::vector<std::string> all;
    for (const Picture& p : pictures) all.insert(all.end(), p.titles.begin(), p.titles.end());
    std::sort(all.begin(), all.end());
    return all;
  }
};

Roll draw(std::string_view source, std::int16_t whole_ticks = 192) {
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  std::string console;
  StringSink console_sink(console);
  TextWriter console_text(console_sink);
  PieceExtent extent;
  compile(source, extent, console_text, settings);

  PicturesInMemory pictures;
  Roll roll;
  {
    PianoRollWriter writer(pictures, whole_ticks, extent);
    compile(source, writer, console_text, settings);
    EXPECT_TRUE(writer.finish());
    roll.cut_short = writer.cut_short();
    roll.layout_width = writer.layout().width();
  }
  roll.opened = pictures.opened;
  TempDir dir("nvs2mid-roll");
  ProcessOptions options;
  options.args = {"python3", "-c", kSvgSummary};
  for (std::size_t i = 0; i < pictures.texts.size(); ++i) {
    const auto file = dir.write("roll-" + std::to_string(i + 1) + ".svg", pictures.texts[i]);
    options.args.push_back(file.string());
  }
  const ProcessResult run = run_process("/usr/bin/env", options);
  roll.errors = run.err;
  if (run.exit_code != 0) return roll;
  roll.parsed = true;
  std::istringstream in(run.out);
  for (std::size_t i = 0; i < pictures.texts.size(); ++i) {
    Picture p;
    p.bytes = pictures.texts[i].size();
    in >> p.width >> p.height >> p.lines >> p.notes >> p.continued >> p.bar_lines >> p.markers >>
        p.smallest_text;
    in.ignore(1);
    std::getline(in, p.marker_texts);
    std::string axis;
    std::getline(in, axis);
    std::istringstream names(axis);
    for (std::string name; names >> name;) p.axis.push_back(name);
    std::getline(in, p.parts);
    for (std::string line; std::getline(in, line) && line != ".";) {
      const std::size_t blank = line.find(' ');
      p.widths.push_back(std::stod(line.substr(0, blank)));
      p.titles.push_back(line.substr(blank + 1));
    }
    std::sort(p.titles.begin(), p.titles.end());
    roll.pictures.push_back(p);
  }
  return roll;
}

struct Expected {
  int notes = 0;
  int bars = 0;
  int markers = 0;                  // tempo, key and time lines
  std::vector<std::string> titles;  // "C4 velocity 64", sorted
};

// Read from the listing: every note line with gate and velocity above 0 and a
// number up to 127 is one shape, named as the listing names it; every key
// and time line is a marker, and so is every tempo line the MIDI file keeps
// (4 and above).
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
    if (first == "TIME" || first == "WITH") ++e.markers;
    if (first == "TEMPO") {
      int tempo = 0;
      words >> tempo;
      if (tempo >= 4) ++e.markers;
    }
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
    {"tempos_midi_leaves_out", "T0 C D T3 E T4 F | T100 G |\n"},
};

class PianoRoll : public ::testing::TestWithParam<Piece> {};

TEST_P(PianoRoll, HasOneShapePerSoundingNoteAndOneLinePerBar) {
  const Piece& piece = GetParam();
  const Roll roll = draw(piece.source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  ASSERT_EQ(roll.pictures.size(), 1u);
  const Expected expected = expect_from_listing(piece.source);
  EXPECT_EQ(roll.first().notes, expected.notes);
  EXPECT_EQ(roll.first().titles, expected.titles);
  EXPECT_EQ(roll.first().bar_lines, expected.bars);
  EXPECT_EQ(roll.first().markers, expected.markers);
  EXPECT_EQ(roll.first().continued, 0);  // all these pieces fit on one line of the roll
  EXPECT_GE(roll.first().smallest_text, 11);
  EXPECT_EQ(roll.first().parts, "");  // one picture: no head, no foot
}

INSTANTIATE_TEST_SUITE_P(Pieces, PianoRoll, ::testing::ValuesIn(kPieces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PianoRollMarkers, TemposTheMidiFileLeavesOutAreNotMarked) {
  const Roll roll = draw("T0 C D T3 E T4 F | T100 G |\n");
  ASSERT_TRUE(roll.parsed) << roll.errors;
  EXPECT_EQ(roll.first().marker_texts, "\u2669=4|\u2669=100");
}

// The width: 60 pixels of axis, 96 to the whole note, 30 after the line.
struct WidthCase {
  const char* name;
  const char* source;
  int width;
  int lines;
};

void PrintTo(const WidthCase& c, std::ostream* os) {
  *os << c.name;
}

const WidthCase kWidths[] = {
    {"empty_piece_one_whole", "", 60 + 96 + 30, 1},
    {"quarter_note_rounds_up_to_a_whole", "C4\n", 60 + 96 + 30, 1},
    {"three_wholes", "L4 C D E F | L2 G >C1 <E2 |\n", 60 + 3 * 96 + 30, 1},
    // The tied C sounds 216 ticks from 192, to 408: past two whole notes.
    {"gate_past_the_last_step_counts", "Q8 C1 C1^\n", 60 + 3 * 96 + 30, 1},
    {"eight_bars_of_three_four",
     ":3/4: L4 C D E | C D E | C D E | C D E | C D E | C D E |"
     " C D E | C D E |\n",
     60 + 6 * 96 + 30, 1},
    {"sixteen_wholes_fill_one_line", "C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1\n",
     60 + 16 * 96 + 30, 1},
    {"seventeen_wholes_keep_full_lines", "C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1\n",
     60 + 16 * 96 + 30, 2},
};

class PianoRollWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(PianoRollWidth, FitsAShortPieceAndKeepsTheLinesOfALongOne) {
  const WidthCase& c = GetParam();
  const Roll roll = draw(c.source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  EXPECT_EQ(roll.first().width, c.width);
  EXPECT_EQ(roll.first().lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Pieces, PianoRollWidth, ::testing::ValuesIn(kWidths),
                         [](const auto& info) { return std::string(info.param.name); });

// The axis names every row, in the spelling the listing uses for the notes
// of the line: D major spells sharps, F major flats, C major (before any
// key) flats as the listing does.
struct SpellingCase {
  const char* name;
  const char* source;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
  *os << c.name;
}

const SpellingCase kSpellings[] = {
    {"d_major_sharps",
     ":2: L4 D E F+ G | A B >C+ D |\n",
     {"F#4", "C#5", "D5", "G#4"},
     {"Gb4", "Db5"}},
    {"f_major_flats", ":-1: L4 F G A B- | >C D E F |\n", {"Bb4", "Eb5", "Gb4"}, {"A#4", "D#5"}},
    {"no_key_flats", "L4 C D E F |\n", {"Db4", "Eb4"}, {"C#4", "D#4"}},
    {"key_after_other_settings_at_the_start_counts", "T100 :4/4: :1: C4 D4 |\n", {"C#4"}, {"Db4"}},
};

class PianoRollSpelling : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(PianoRollSpelling, AxisSpellsAsTheListing) {
  const SpellingCase& c = GetParam();
  const Roll roll = draw(c.source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  const auto& axis = roll.first().axis;
  for (const auto& name : c.present) {
    EXPECT_NE(std::find(axis.begin(), axis.end(), name), axis.end()) << name;
  }
  for (const auto& name : c.absent) {
    EXPECT_EQ(std::find(axis.begin(), axis.end(), name), axis.end()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, PianoRollSpelling, ::testing::ValuesIn(kSpellings),
                         [](const auto& info) { return std::string(info.param.name); });

// Each line is spelled by the key in force where it starts: a sharp key in
// the middle of line 1 leaves line 1 in flats; line 2 starts in sharps; a flat
// key right at the start of line 3 spells line 3 in flats.
TEST(PianoRollSpellingByLine, EachLineTakesTheKeyWhereItStarts) {
  std::string source = "L1 ";
  for (int bar = 1; bar <= 8; ++bar) source += "C |";
  source += " :2: ";
  for (int bar = 9; bar <= 32; ++bar) source += "F+ |";
  source += " :-1: ";
  for (int bar = 33; bar <= 40; ++bar) source += "B- |";
  source += "\n";
  const Roll roll = draw(source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  const Picture& p = roll.first();
  ASSERT_EQ(p.lines, 3);
  ASSERT_EQ(p.axis.size() % 3, 0u);
  const std::size_t rows = p.axis.size() / 3;
  auto line_has = [&](int line, const std::string& name) {
    const auto from = p.axis.begin() + static_cast<long>(rows) * line;
    return std::find(from, from + static_cast<long>(rows), name) != from + static_cast<long>(rows);
  };
  EXPECT_TRUE(line_has(0, "Gb4"));
  EXPECT_TRUE(line_has(1, "F#4"));
  EXPECT_TRUE(line_has(2, "Gb4"));
  EXPECT_FALSE(line_has(0, "F#4"));
  EXPECT_FALSE(line_has(2, "F#4"));
}

// 40 bars of 4/4 take three lines of 16 whole notes; a whole note tied over
// the end of the first line continues at the start of the second.
TEST(PianoRollLayout, LongPieceWrapsIntoLinesOfTheSameWidth) {
  std::string source;
  for (int bar = 0; bar < 15; ++bar) source += "L4 C D E F |\n";
  // G2 ends bar 15 + 1/2; the C1 after it sounds across the end of the line.
  source += "L2 G >C1 <E2 |\n";
  for (int bar = 17; bar <= 40; ++bar) source += "L4 C D E F |\n";
  const Roll roll = draw(source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  EXPECT_EQ(roll.first().lines, 3);
  EXPECT_EQ(roll.first().width, 60 + 16 * 96 + 30);
  const Expected expected = expect_from_listing(source);
  EXPECT_EQ(roll.first().notes, expected.notes);
  EXPECT_EQ(roll.first().continued, 1);
  EXPECT_EQ(roll.first().bar_lines, 40);
}

// At 96 pixels to the whole note, a quarter note's 48 ticks are 24 pixels.
// C4^ sounds 54 ticks, but the next C starts at 48: its shape ends there, as
// the note heard does.
TEST(PianoRollLayout, TieToTheSamePitchEndsWhereThePitchStartsAgain) {
  const Roll roll = draw("L4 C^ C E^ D |\n");
  ASSERT_TRUE(roll.parsed) << roll.errors;
  ASSERT_EQ(roll.first().widths.size(), 4u);
  std::vector<double> widths = roll.first().widths;
  std::sort(widths.begin(), widths.end());
  // C^ cut at 48 ticks: 24 px; the plain C and D sound 42 ticks: 21 px each;
  // E^ is followed by another pitch and keeps its 54 ticks: 27 px.
  EXPECT_EQ(widths, (std::vector<double>{21, 21, 24, 27}));
}

// 40 lines of whole notes at 120 quarter notes a minute (2 s each): the
// first picture holds 32 lines and links to the second, which says it starts
// 1024 s in, inside bar 512 (of two whole notes), and holds lines 33 to 40.
// The whole note tied over the end of line 32 goes on in the second picture.
TEST(PianoRollPictures, LongPieceIsCutIntoNumberedPicturesThatNameEachOther) {
  std::string source = "L1 ";
  for (int bar = 1; bar < 512; ++bar) source += "C |";
  source += " R2 E^ E2 |";  // E from 511 1/2 to 512 1/2 whole notes
  for (int bar = 514; bar <= 640; ++bar) source += "D |";
  source += "\n";
  const Roll roll = draw(source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  ASSERT_EQ(roll.pictures.size(), 2u);
  EXPECT_EQ(roll.opened, (std::vector<int>{1, 2}));
  const Picture& first = roll.pictures[0];
  const Picture& second = roll.pictures[1];
  EXPECT_EQ(first.lines, Layout::kLinesPerPicture);
  EXPECT_EQ(second.lines, 8);
  EXPECT_EQ(first.width, second.width);
  EXPECT_EQ(first.parts,
            "Part 1 of 2: lines 1 to 32 of 40, from bar 1 at 0:00. Next: roll-2.svg|"
            "The piece goes on in roll-2.svg");
  EXPECT_EQ(second.parts,
            "Part 2 of 2: lines 33 to 40 of 40, from bar 512 at 17:04. Before it: roll-1.svg");
  EXPECT_EQ(first.continued, 0);
  EXPECT_EQ(second.continued, 1);
  const Expected expected = expect_from_listing(source);
  EXPECT_EQ(roll.total(&Picture::notes), expected.notes);
  EXPECT_EQ(roll.all_titles(), expected.titles);
  EXPECT_EQ(roll.total(&Picture::bar_lines), expected.bars);
}

TEST(PianoRollPictures, PieceFarLongerThanTheRollIsCutShortAndEveryPictureStaysSmall) {
  // 16000 whole rests fill the roll; the note after them starts exactly
  // where it ends, and is not drawn.
  std::string source;
  for (int i = 0; i < 16000; ++i) source += "R1 ";
  source += "C4 |\n";
  const Roll roll = draw(source);
  ASSERT_TRUE(roll.parsed) << roll.errors;
  EXPECT_TRUE(roll.cut_short);
  EXPECT_EQ(roll.total(&Picture::lines), Layout::kMaxLines);
  EXPECT_EQ(roll.total(&Picture::notes), 0);
  EXPECT_EQ(roll.pictures.size(),
            static_cast<std::size_t>((Layout::kMaxLines + Layout::kLinesPerPicture - 1) /
                                     Layout::kLinesPerPicture));
  for (const Picture& p : roll.pictures) EXPECT_LT(p.bytes, 512u * 1024);
  EXPECT_NE(roll.pictures.back().parts.find("the roll shows its first 16000 whole notes"),
            std::string::npos)
      << roll.pictures.back().parts;
}

TEST(PianoRollLayout, EmptyPieceIsStillAPicture) {
  const Roll roll = draw("");
  ASSERT_TRUE(roll.parsed) << roll.errors;
  EXPECT_EQ(roll.first().notes, 0);
  EXPECT_EQ(roll.first().axis.size(), static_cast<std::size_t>(Layout::kMinRows));
  EXPECT_GT(roll.first().height, 0);
}

TEST(PianoRollLayout, TimesAtOtherResolutionsLandInTheSameBars) {
  // The same two bars at 96 and at 1000 ticks per whole note draw alike.
  const char* source = "L4 C D E F | G2 A2 |\n";
  const Roll at96 = draw(source, 96);
  const Roll at1000 = draw(source, 1000);
  ASSERT_TRUE(at96.parsed && at1000.parsed);
  EXPECT_EQ(at96.first().width, at1000.first().width);
  EXPECT_EQ(at96.first().height, at1000.first().height);
  EXPECT_EQ(at96.first().notes, 6);
  EXPECT_EQ(at1000.first().notes, 6);
}

// The files of a long roll: numbered after the first name's file name, in
// its folder, linked by bare file names.
struct NameCase {
  const char* first;
  const char* third_path;
  const char* third_link;
};

TEST(RollPictureNames, NumberedAfterTheFileNameNotTheFolder) {
  const NameCase cases[] = {
      {"song.svg", "song-3.svg", "song-3.svg"},
      {"../play/my.waltz.svg", "../play/my.waltz-3.svg", "my.waltz-3.svg"},
      {"out.d/roll", "out.d/roll-3", "roll-3"},
      {"dir/.svg", "dir/.svg-3", ".svg-3"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(roll_picture_path(c.first, 1), c.first);
    EXPECT_EQ(roll_picture_path(c.first, 3), c.third_path);
    EXPECT_EQ(roll_picture_file_name(c.first, 3), c.third_link);
  }
}

#ifdef NVS2MID_BINARY
// 40 lines of whole notes: nvs2mid writes long.svg and long-2.svg and names
// both, or one picture on standard output; a second picture that would be
// the source is refused.
TEST(RollPictureFiles, NvsToMidWritesAndNamesEveryPictureAndNeverTheSource) {
  TempDir dir("nvs2mid-roll-files");
  std::string source = "L1 ";
  for (int bar = 1; bar <= 640; ++bar) source += "C |";
  source += "\n";
  dir.write("long.NVS", source);
  ProcessOptions options;
  options.cwd = dir.path();
  options.args = {"long", "-o", "long.svg"};
  const ProcessResult run = run_process(NVS2MID_BINARY, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("wrote long.svg ("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("wrote long-2.svg ("), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "long-2.svg"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "long-3.svg"));

  // On standard output the whole roll is one picture.
  options.args = {"long", "-q", "-o", "-", "--format", "svg"};
  const ProcessResult piped = run_process(NVS2MID_BINARY, options);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  std::size_t pictures = 0;
  for (std::size_t at = piped.out.find("<svg "); at != std::string::npos;
       at = piped.out.find("<svg ", at + 1))
    ++pictures;
  EXPECT_EQ(pictures, 1u);
  EXPECT_EQ(piped.out.find("Part "), std::string::npos);

  dir.write("roll-2.svg", source);
  options.args = {"roll-2.svg", "-o", "roll.svg"};
  const ProcessResult refused = run_process(NVS2MID_BINARY, options);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("won't overwrite the source roll-2.svg"), std::string::npos)
      << refused.err;
  std::ifstream kept(dir.path() / "roll-2.svg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), source);
}
#endif

}  // namespace
}  // namespace nuvor
