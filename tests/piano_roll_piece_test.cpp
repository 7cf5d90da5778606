// The piano roll of a piece of several parts, parsed by a real XML parser
// (Python's ElementTree): each part's shapes in its own colour, the legend,
// drum parts on the rows of their drums, and a part alone drawn as its
// source alone is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "formats/roll/piano_roll_writer.hpp"
#include "piece/piece_roll.hpp"
#include "support/browser.hpp"
#include "support/memory_pictures.hpp"
#include "support/memory_sources.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::MemorySources;
using testing::PicturesInMemory;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::run_process;
using testing::Sources;
using testing::TempDir;

// For each picture: "picture ROLL_TOP HEAD_AND_FOOT"; one line per note
// shape ("shape CLASS PART COLOUR X Y WIDTH TITLE", the y from the top of
// the picture's first roll, PART "-" without one), per drum mark ("drum PART
// COLOUR ROW_NAME|TITLE", the row named by the drum name beside it), per
// legend entry ("legend PART COLOUR TEXT") and per drum row name ("row
// NAME"), top to bottom. The colour is the fill the style gives the part.
constexpr const char* kPieceRollSummary = R"(
import re, sys, xml.etree.ElementTree as E
ns = '{http://www.w3.org/2000/svg}'
for name in sys.argv[1:]:
    root = E.parse(name).getroot()
    colours = dict(re.findall(r'\.(p\d+)\{fill:(#[0-9a-f]{6})\}', root.find(ns + 'style').text))
    def classes(e):
        return (e.get('class') or '').split()
    def part(e):
        return ([c for c in classes(e) if re.fullmatch(r'p\d+', c)] or ['-'])[0]
    top = min(float(e.get('y')) for e in root.iter(ns + 'rect') if 'roll' in classes(e))
    heads = [''.join(e.itertext()) for e in root.iter(ns + 'text') if 'part' in classes(e)]
    print('picture', top, '|'.join(heads))
    rows = [e for e in root.iter(ns + 'text') if 'drum-name' in classes(e)]
    for e in root.iter(ns + 'rect'):
        kind = [c for c in classes(e) if c in ('note', 'note-cont')]
        if kind:
            print('shape', kind[0], part(e), colours.get(part(e), '-'), e.get('x'),
                  float(e.get('y')) - top, e.get('width'), e.find(ns + 'title').text)
    for e in root.iter(ns + 'circle'):
        if 'drum' in classes(e):
            cy = float(e.get('cy'))
            beside = [r.text for r in rows if 0 < float(r.get('y')) - cy <= 6]
            print('drum', part(e), colours.get(part(e), '-'),
                  (beside or ['?'])[0] + '|' + e.find(ns + 'title').text)
    for e in root.iter(ns + 'rect'):
        if 'swatch' in classes(e):
            text = [t for t in root.iter(ns + 'text') if 'legend' in classes(t)
                    and t.get('y') == str(int(e.get('y')) + 10)
                    and int(t.get('x')) == int(e.get('x')) + 14]
            print('legend', part(e), colours.get(part(e), '-'), ''.join(text[0].itertext()))
    seen = set()
    for r in rows:
        if r.text not in seen:
            seen.add(r.text)
            print('row', r.text)
)";

struct Shape {
  std::string kind;  // note, note-cont
  std::string part;
  std::string colour;
  std::string where;  // x, y from the roll's top, width and title
  std::string title;  // "G2 velocity 100"
};

struct Picture {
  std::string heads;
  std::vector<Shape> shapes;
  std::vector<std::string> drums;    // "PART COLOUR ROW|TITLE"
  std::vector<std::string> legend;   // "PART COLOUR TEXT"
  std::vector<std::string> rows;     // drum rows, top to bottom
  std::map<std::string, int> count;  // per part: notes' first pieces, or drum marks
};

struct Drawn {
  std::string error;
  std::vector<Picture> pictures;
  std::vector<std::string> svg;
};

Drawn summarise(const std::vector<std::string>& texts) {
  Drawn drawn;
  drawn.svg = texts;
  TempDir dir("nvs2mid-piece-roll");
  ProcessOptions options;
  options.args = {"python3", "-c", kPieceRollSummary};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    options.args.push_back(dir.write("roll-" + std::to_string(i + 1) + ".svg", texts[i]).string());
  }
  const ProcessResult run = run_process("/usr/bin/env", options);
  if (run.exit_code != 0) {
    drawn.error = run.err;
    return drawn;
  }
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    std::string rest;
    std::getline(words >> std::ws, rest);
    if (kind == "picture") {
      drawn.pictures.emplace_back();
      drawn.pictures.back().heads = rest.substr(rest.find(' ') + 1);
      continue;
    }
    Picture& p = drawn.pictures.back();
    if (kind == "shape") {
      Shape s;
      std::istringstream fields(rest);
      fields >> s.kind >> s.part >> s.colour;
      std::getline(fields >> std::ws, s.where);
      std::istringstream place(s.where);
      std::string x, y, width;
      place >> x >> y >> width;
      std::getline(place >> std::ws, s.title);
      if (s.kind == "note") ++p.count[s.part];
      p.shapes.push_back(s);
    } else if (kind == "drum") {
      ++p.count[rest.substr(0, rest.find(' '))];
      p.drums.push_back(rest);
    } else if (kind == "legend") {
      p.legend.push_back(rest);
    } else if (kind == "row") {
      p.rows.push_back(rest);
    }
  }
  return drawn;
}

Drawn draw_piece(std::string_view piece_text, const Sources& sources) {
  const PieceFileResult parsed = parse_piece_file(
      piece_text, "band.piece", [&](const std::string& path) { return sources.contains(path); });
  if (!parsed.ok()) return {parsed.errors.front(), {}, {}};
  PicturesInMemory pictures;
  MemorySources memory(sources, 5);
  std::string warnings;
  StringSink warnings_sink(warnings);
  TextWriter warnings_text(warnings_sink);
  const std::string problem = write_piece_roll(parsed.piece, memory, pictures, warnings_text, 192);
  if (!problem.empty()) return {problem, {}, {}};
  return summarise(pictures.texts);
}

Drawn draw_source(std::string_view source) {
  CompileSettings settings;
  NullSink quiet_sink;
  TextWriter quiet(quiet_sink);
  PieceExtent extent;
  compile(source, extent, quiet, settings);
  PicturesInMemory pictures;
  {
    PianoRollWriter writer(pictures, settings.whole_ticks, extent);
    compile(source, writer, quiet, settings);
    EXPECT_TRUE(writer.finish());
  }
  return summarise(pictures.texts);
}

// Drums: bass drum (O2 C, 36) twice, snare (O2 D, 38) twice, closed hi-hat
// (O2 F#, 42) four times.
const Sources kBand = {
    {"melody.NVS", ":4/4: L4 O4 G A B >D |\n"},
    {"bass.NVS", "L2 O3 G L4 D D | L1 G |\n"},
    {"drums.NVS", "Q4 L8 O2 C F# D F# C F# D F# |\n"},
};
constexpr std::string_view kBandPiece =
    "part melody.NVS name=Melody instrument=\"Alto Sax\"\n"
    "part bass.NVS   name=Bass   instrument=34 transpose=-12\n"
    "part drums.NVS  name=Drums  drums\n";

struct PartCount {
  std::string part;  // p1, p2, ...
  int shapes;        // notes or drum marks
};

struct PieceCase {
  const char* name;
  std::string piece;
  Sources sources;
  std::vector<PartCount> counts;
  std::vector<std::string> legend;  // the texts, in order
};

std::vector<PieceCase> piece_cases() {
  std::vector<PieceCase> cases;
  cases.push_back({"MelodyBassDrums",
                   std::string(kBandPiece),
                   kBand,
                   {{"p1", 4}, {"p2", 4}, {"p3", 8}},
                   {"Melody (Alto Sax)", "Bass (Electric Bass (finger))", "Drums (drum kit)"}});
  // Sixteen parts, one note each: fifteen on channels and the drums.
  PieceCase sixteen{"SixteenParts", "", {}, {}, {}};
  for (int i = 1; i <= 16; ++i) {
    const std::string source = "part" + std::to_string(i) + ".NVS";
    const bool drums = i == 16;
    sixteen.sources[source] = drums ? "O2 C\n" : "O4 L4 " + std::string(1, "CDEFGAB"[i % 7]) + "\n";
    sixteen.piece +=
        "part " + source + (drums ? " drums\n" : " instrument=" + std::to_string(i) + "\n");
    sixteen.counts.push_back({"p" + std::to_string(i), 1});
  }
  cases.push_back(sixteen);
  // Moved up an octave, O9 C (120) would be 132, beyond MIDI: left out as
  // the MIDI file leaves it out; O8 C (108) sounds as 120.
  cases.push_back({"TransposedOutOfRange",
                   "part high.NVS name=High transpose=12\npart low.NVS name=Low\n",
                   {{"high.NVS", "L4 O8 C O9 C\n"}, {"low.NVS", "L4 O2 C\n"}},
                   {{"p1", 1}, {"p2", 1}},
                   {"High (Acoustic Grand Piano)", "Low (Acoustic Grand Piano)"}});
  return cases;
}

class PieceRoll : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceRoll, DrawsEveryPartInAColourOfItsOwnNamedInTheLegend) {
  const PieceCase& c = GetParam();
  const Drawn drawn = draw_piece(c.piece, c.sources);
  ASSERT_EQ(drawn.error, "");
  ASSERT_EQ(drawn.pictures.size(), 1u);
  const Picture& picture = drawn.pictures.front();

  std::map<std::string, int> expected;
  for (const PartCount& count : c.counts) expected[count.part] = count.shapes;
  EXPECT_EQ(picture.count, expected);

  // The legend names the parts in order, each with its swatch's colour;
  // the colours all differ.
  ASSERT_EQ(picture.legend.size(), c.counts.size());
  std::map<std::string, std::string> colour_of;
  std::set<std::string> colours;
  for (std::size_t i = 0; i < picture.legend.size(); ++i) {
    std::istringstream words(picture.legend[i]);
    std::string part, colour, text;
    words >> part >> colour;
    std::getline(words >> std::ws, text);
    EXPECT_EQ(part, "p" + std::to_string(i + 1));
    if (!c.legend.empty()) {
      EXPECT_EQ(text, c.legend[i]);
    }
    EXPECT_EQ(colour, roll_part_colour(i));
    colour_of[part] = colour;
    colours.insert(colour);
  }
  EXPECT_EQ(colours.size(), picture.legend.size());

  // Every shape is in its part's colour.
  for (const Shape& shape : picture.shapes) EXPECT_EQ(shape.colour, colour_of[shape.part]);
  for (const std::string& drum : picture.drums) {
    const std::string part = drum.substr(0, drum.find(' '));
    EXPECT_EQ(drum.substr(part.size() + 1, 7), colour_of[part]) << drum;
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, PieceRoll, ::testing::ValuesIn(piece_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The drum part's marks stand on rows of their own, named by drum, the
// highest note at the top; the bass sounds an octave below its notes.
TEST(PieceRollDrums, MarksStandOnTheRowsOfTheirDrumsAndTransposedPartsSoundMoved) {
  const Drawn drawn = draw_piece(kBandPiece, kBand);
  ASSERT_EQ(drawn.error, "");
  const Picture& picture = drawn.pictures.front();
  EXPECT_EQ(picture.rows,
            (std::vector<std::string>{"Closed Hi-Hat", "Acoustic Snare", "Bass Drum 1"}));
  std::map<std::string, int> marks;
  for (const std::string& drum : picture.drums) {
    ++marks[drum.substr(drum.find('#') + 8)];  // after the part and its colour
  }
  std::map<std::string, int> per_row;
  for (const auto& [row_and_title, count] : marks) {
    const std::string row = row_and_title.substr(0, row_and_title.find('|'));
    const std::string title = row_and_title.substr(row.size() + 1);
    EXPECT_EQ(title.substr(0, row.size() + 1), row + " ") << "a mark off its row: " << title;
    per_row[row] += count;
  }
  EXPECT_EQ(per_row, (std::map<std::string, int>{
                         {"Bass Drum 1", 2}, {"Acoustic Snare", 2}, {"Closed Hi-Hat", 4}}));
  std::multiset<std::string> bass;
  for (const Shape& shape : picture.shapes) {
    if (shape.part == "p2") bass.insert(shape.title.substr(0, shape.title.find(' ')));
  }
  EXPECT_EQ(bass, (std::multiset<std::string>{"G2", "D2", "D2", "G2"}));
}

// A piece of one part draws the notes its source draws alone, picture by
// picture: 40 lines of whole notes make two pictures, and the E tied over
// the end of the first goes on in the second.
TEST(PieceRollOnePart, DrawsTheNotesOfItsSourceAloneInEveryPicture) {
  std::string source = "L1 ";
  for (int bar = 1; bar < 512; ++bar) source += "C |";
  source += " R2 E^ E2 |";
  for (int bar = 514; bar <= 640; ++bar) source += "D |";
  source += "\n";
  const Drawn alone = draw_source(source);
  const Drawn piece = draw_piece("part tune.NVS\n", {{"tune.NVS", source}});
  ASSERT_EQ(alone.error, "");
  ASSERT_EQ(piece.error, "");
  ASSERT_EQ(piece.pictures.size(), 2u);
  ASSERT_EQ(alone.pictures.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    std::vector<std::string> a, p;
    for (const Shape& s : alone.pictures[i].shapes) a.push_back(s.kind + " " + s.where);
    for (const Shape& s : piece.pictures[i].shapes) p.push_back(s.kind + " " + s.where);
    // The tied E may come in another order; the shapes are the same.
    std::sort(a.begin(), a.end());
    std::sort(p.begin(), p.end());
    EXPECT_EQ(p, a) << "picture " << i + 1;
    EXPECT_EQ(piece.pictures[i].heads, alone.pictures[i].heads);
  }
  EXPECT_EQ(piece.pictures[1].shapes.front().kind, "note-cont");
}

// Two parts over two pictures: each picture holds each part's notes of its
// time, nothing twice, and the second part's note tied over the picture's
// end goes on in the second picture. The bass's E^ (511 1/2 to 512 1/2
// whole notes) is cut by the picture's end; its E2 starts the pitch again
// and is a note of its own in the second picture, with the seven Ds.
TEST(PieceRollPictures, EveryPictureTakesEveryPartOfItsTime) {
  std::string tune = "L1 ";
  for (int bar = 1; bar <= 600; ++bar) tune += "C |";
  std::string bass = "L1 O3 ";
  for (int bar = 1; bar < 512; ++bar) bass += "C |";
  bass += " R2 E^ E2 |";
  for (int bar = 514; bar <= 520; ++bar) bass += "D |";
  const Drawn drawn = draw_piece("part tune.NVS\npart bass.NVS\n",
                                 {{"tune.NVS", tune + "\n"}, {"bass.NVS", bass + "\n"}});
  ASSERT_EQ(drawn.error, "");
  ASSERT_EQ(drawn.pictures.size(), 2u);
  // 32 lines of 16 whole notes in the first picture.
  EXPECT_EQ(drawn.pictures[0].count, (std::map<std::string, int>{{"p1", 512}, {"p2", 512}}));
  EXPECT_EQ(drawn.pictures[1].count, (std::map<std::string, int>{{"p1", 88}, {"p2", 8}}));
  int continued = 0;
  for (const Shape& s : drawn.pictures[1].shapes) {
    if (s.kind == "note-cont") {
      ++continued;
      EXPECT_EQ(s.part, "p2");
    }
  }
  EXPECT_EQ(continued, 1);
  EXPECT_NE(drawn.pictures[1].heads.find("from bar 513"), std::string::npos)
      << drawn.pictures[1].heads;
}

// The band in a browser: at the middle of each part's first shape the
// screenshot shows that part's colour (blue melody, red bass, green drums).
TEST(PieceRollInBrowser, ShowsEachPartsColourWhereItsShapesAre) {
  if (testing::find_chromium().empty()) {
    GTEST_SKIP() << "chromium is not installed: the roll is not checked in a browser";
  }
  ASSERT_EQ(testing::browser_scripts_missing(), "");
  const Drawn drawn = draw_piece(kBandPiece, kBand);
  ASSERT_EQ(drawn.error, "");
  TempDir dir("nvs2mid-piece-roll-browser");
  const auto svg = dir.write("band.svg", drawn.svg.front());
  const testing::Screenshot shot = testing::screenshot(svg, dir.path() / "band.png", 800, 600);
  ASSERT_EQ(shot.error, "");

  // Where the layout puts the first melody note (G4, 67), the first bass
  // note (G2, 43) and the first bass drum (36): the same layout as the roll's.
  PieceExtent extent;
  PieceExtent melody(0, false), bass(-12, false), drums(0, true);
  NullSink quiet_sink;
  TextWriter quiet(quiet_sink);
  compile(kBand.at("melody.NVS"), melody, quiet, {});
  compile(kBand.at("bass.NVS"), bass, quiet, {});
  compile(kBand.at("drums.NVS"), drums, quiet, {});
  extent.merge(melody);
  extent.merge(bass);
  extent.merge(drums);
  const PianoRollLayout layout(192, extent, PianoRollLayout::kLinesPerPicture, 3);
  const int row = PianoRollLayout::kRowHeight;
  const int x = static_cast<int>(layout.x_hundredths(0, 0) / 100) + 6;
  const testing::Rgb melody_px = shot.image.at(x, layout.pitch_top(0, 67) + row / 2);
  const testing::Rgb bass_px = shot.image.at(x, layout.pitch_top(0, 43) + row / 2);
  const testing::Rgb drum_px = shot.image.at(x - 2, layout.drum_top(0, 36) + row / 2);
  EXPECT_GT(melody_px.b - melody_px.r, 60);
  EXPECT_GT(bass_px.r - bass_px.b, 60);
  EXPECT_GT(bass_px.r - bass_px.g, 60);
  EXPECT_GT(drum_px.g - drum_px.r, 40);
  EXPECT_GT(drum_px.g - drum_px.b, 40);
  // An empty row between them keeps the roll's grey.
  const testing::Rgb empty = shot.image.at(x, layout.pitch_top(0, 55) + row / 2);
  EXPECT_LT(std::abs(empty.r - empty.b), 16);
}

}  // namespace
}  // namespace nuvor
