// The JSON events of a piece that plays a form: every event of a turn names
// its section and the how-many-th time that section plays, its line and
// column point into the section's source, and the ticks run on through the
// form as it plays.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_events.hpp"
#include "piece/piece_file.hpp"
#include "support/memory_sources.hpp"

namespace nuvor {
namespace {

using nlohmann::json;
using testing::MemorySources;
using testing::Sources;

// The lines of the event list of `piece_text`, each parsed.
std::vector<json> events_of(std::string_view piece_text, const Sources& sources,
                            const PieceSection& section = {}) {
  const PieceFileResult parsed = parse_piece_file(
      piece_text, "song.piece", [&](const std::string& path) { return sources.contains(path); });
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front());
  std::string text;
  {
    StringSink sink(text);
    TextWriter out(sink);
    MemorySources memory(sources, 7);
    EXPECT_EQ(write_piece_events(parsed.piece, memory, out, 192, section), "");
  }
  std::vector<json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// A note as the form says it plays: its section and pass, the source and
// column of its letter, and its tick (a quarter is 48 of 192 a whole).
struct Heard {
  std::string section;
  int pass;
  std::string source;
  int column;
  std::int64_t tick;
  bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << h.section << "." << h.pass << " " << h.source << ":" << h.column << " @" << h.tick;
}

std::vector<Heard> notes_of(const std::vector<json>& lines, int part) {
  std::vector<Heard> heard;
  for (const json& line : lines) {
    if (line.value("event", "") != "note" || line.value("part", 0) != part) continue;
    heard.push_back({line.value("section", "-"), line.value("pass", 0), line.value("source", "-"),
                     line["column"].get<int>(), line["tick"].get<std::int64_t>()});
  }
  return heard;
}

// Column of each letter:  L4 C D E F | G A B > C |   (C 4, D 6, E 8, F 10; G 14, A 16, B 18, C 22)
const char kTune[] = "L4 C D E F | G A B > C |\n";
// And of                   L4 C D E F | G2 G2 | C1 | (bars from 12, 20 and 25: G 14 and 17, C 22)
const char kEndings[] = "L4 C D E F | G2 G2 | C1 |\n";

std::vector<Heard> bar_of(std::string section, int pass, std::string source,
                          std::vector<int> columns, std::int64_t from, std::int64_t step) {
  std::vector<Heard> heard;
  for (int column : columns) {
    heard.push_back({section, pass, source, column, from});
    from += step;
  }
  return heard;
}

std::vector<Heard> joined(std::initializer_list<std::vector<Heard>> bars) {
  std::vector<Heard> all;
  for (const auto& bar : bars) all.insert(all.end(), bar.begin(), bar.end());
  return all;
}

TEST(PieceFormEvents, EachEventNamesItsSectionAndPass) {
  struct Case {
    const char* name;
    const char* piece;
    std::vector<Heard> notes;
  };
  const Case cases[] = {
      {"AABB", "section A bars 1\nsection B bars 2\nform |: A :| |: B :|\npart tune\n",
       joined({bar_of("A", 1, "tune.NVS", {4, 6, 8, 10}, 0, 48),
               bar_of("A", 2, "tune.NVS", {4, 6, 8, 10}, 192, 48),
               bar_of("B", 1, "tune.NVS", {14, 16, 18, 22}, 384, 48),
               bar_of("B", 2, "tune.NVS", {14, 16, 18, 22}, 576, 48)})},
      // Endings: A plays twice; each ending once.
      {"endings",
       "section A end bars 1\nsection A1 end bars 2\nsection A2 end bars 3\n"
       "form |: A [1 A1 :| [2 A2 A\npart tune\n",
       joined({bar_of("A", 1, "end.NVS", {4, 6, 8, 10}, 0, 48),
               bar_of("A1", 1, "end.NVS", {14, 17}, 192, 96),
               bar_of("A", 2, "end.NVS", {4, 6, 8, 10}, 384, 48),
               bar_of("A2", 1, "end.NVS", {22}, 576, 192),
               bar_of("A", 3, "end.NVS", {4, 6, 8, 10}, 768, 48)})},
      // A section of bars from another source than the part's: its places
      // point into that source.
      {"a section of bars",
       "section Tag end bars 2-3\nsection Head\nform Head Tag Head\npart tune\n",
       joined({bar_of("Head", 1, "tune.NVS", {4, 6, 8, 10, 14, 16, 18, 22}, 0, 48),
               bar_of("Tag", 1, "end.NVS", {14, 17}, 384, 96),
               bar_of("Tag", 1, "end.NVS", {22}, 576, 192),
               bar_of("Head", 2, "tune.NVS", {4, 6, 8, 10, 14, 16, 18, 22}, 768, 48)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<json> lines =
        events_of(c.piece, {{"tune.NVS", kTune}, {"end.NVS", kEndings}});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(notes_of(lines, 1), c.notes);
    // Every event of the part, bar lines and settings handed on at the
    // joins too, belongs to some turn.
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].contains("section") && lines[i].contains("pass")) << lines[i].dump();
    }
  }
}

TEST(PieceFormEvents, APartWithoutAFormKeepsItsPlainEvents) {
  const std::vector<json> lines = events_of("section A bars 1\npart tune form=\"A A\"\npart end\n",
                                            {{"tune.NVS", kTune}, {"end.NVS", kEndings}});
  const std::vector<Heard> plain = notes_of(lines, 2);
  ASSERT_EQ(plain.size(), 7u);
  EXPECT_EQ(plain.front(), (Heard{"-", 0, "end.NVS", 4, 0}));
  for (const json& line : lines) {
    if (line.value("part", 0) != 2) continue;
    EXPECT_FALSE(line.contains("section")) << line.dump();
    EXPECT_FALSE(line.contains("pass")) << line.dump();
  }
  EXPECT_EQ(notes_of(lines, 1).size(), 8u);
}

TEST(PieceFormEvents, ChosenBarsCountThroughTheForm) {
  // Bar 3 of |: A :| B is B's first: ticks count from there.
  PieceSection section;
  section.from_bar = 3;
  const std::vector<json> lines =
      events_of("section A bars 1\nsection B bars 2\nform |: A :| B\npart tune\n",
                {{"tune.NVS", kTune}}, section);
  EXPECT_EQ(notes_of(lines, 1), bar_of("B", 1, "tune.NVS", {14, 16, 18, 22}, 0, 48));
}

TEST(PieceFormEvents, TheSecondPartTimesItsTurnsByTheFirstPartsTempos) {
  // The first part plays 60 then 120 through its form; the second part's
  // note at tick 192 (its second turn) sounds after a bar at 60: 4 seconds.
  const std::vector<json> lines = events_of(
      "section A bars 1\nsection B bars 2\npart lead form=\"A B\"\npart tune form=\"A A\"\n",
      {{"lead.NVS", "T60 L1 C | T120 C |\n"}, {"tune.NVS", kTune}});
  int found = 0;
  for (const json& line : lines) {
    if (line.value("part", 0) == 2 && line.value("event", "") == "note" && line["tick"] == 192) {
      ++found;
      EXPECT_EQ(line["pass"], 2);
      EXPECT_DOUBLE_EQ(line["seconds"].get<double>(), 4.0);
    }
  }
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace nuvor
