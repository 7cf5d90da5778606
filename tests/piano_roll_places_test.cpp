// The piano roll points back to the text: each note's shape says where it
// was written and when it sounds, and the roll keeps its clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compile/compile.hpp"
#include "formats/roll/piano_roll_writer.hpp"

namespace nuvor {
namespace {

// The roll of `source` as one picture, with places when `with_places`.
std::string roll_of(std::string_view source, bool with_places) {
  CompileSettings settings;
  std::string console;
  StringSink console_sink(console);
  TextWriter console_text(console_sink);
  PieceExtent extent;
  compile(source, extent, console_text, settings);
  EventPlace place;
  if (with_places) settings.event_place = &place;
  std::string svg;
  StringSink svg_sink(svg);
  {
    TextWriter svg_text(svg_sink);
    SinglePicture picture(svg_text);
    PianoRollWriter writer(picture, settings.whole_ticks, extent, {},
                           with_places ? &place : nullptr);
    compile(source, writer, console_text, settings);
    EXPECT_TRUE(writer.finish());
  }
  return svg;
}

// The value of attribute `name` in the tag `tag`, or "" when it has none.
std::string attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + key.size();
  return std::string(tag.substr(from, tag.find('"', from) - from));
}

// Each note shape as "tick L:C/L:C | title after the velocity", in order of
// time and then of column.
std::vector<std::string> notes_of(const std::string& svg) {
  std::vector<std::pair<std::pair<int, int>, std::string>> found;
  constexpr std::string_view kShape = "<rect class=\"note\" ";
  for (std::size_t at = svg.find(kShape); at != std::string::npos; at = svg.find(kShape, at + 1)) {
    const std::string_view tag(svg.data() + at, svg.find('>', at) - at);
    const std::size_t title = svg.find("<title>", at) + 7;
    std::string text(svg.substr(title, svg.find("</title>", title) - title));
    text = text.substr(text.find(' ', text.find(" velocity ") + 10) + 1);  // after the velocity
    const std::string tick = attribute(tag, "data-tick");
    const std::string line = attribute(tag, "data-line");
    const std::string column = attribute(tag, "data-column");
    std::string shape = tick;
    if (!line.empty()) shape += " " + line + ":" + column;
    if (!attribute(tag, "data-length-line").empty()) {
      shape +=
          "/" + attribute(tag, "data-length-line") + ":" + attribute(tag, "data-length-column");
    }
    found.push_back(
        {{std::stoi(tick), column.empty() ? 0 : std::stoi(column)}, shape + " | " + text});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> notes;
  for (const auto& f : found) notes.push_back(f.second);
  return notes;
}

// At a tempo of 60 a whole note of 192 ticks lasts 4 seconds. The chord's
// letters stand at columns 6 to 8 and its length at 10; the rhythm list's
// tone A at 12 plays twice, with the steps of C4 (column 14) and D8 (17).
// The rhythm list ends at tick 168, 3.5 seconds in; from there T120 makes a
// quarter note half a second.
TEST(PianoRollPlaces, EachNoteNamesItsPlaceAndTime) {
  const std::string source = "T60 (CEG)2 A[C4 D8]\nT120 E4 F";
  const std::vector<std::string> expected = {
      "0 1:6/1:10 | at 0:00.000, line 1 column 6 (length: line 1 column 10)",
      "0 1:7/1:10 | at 0:00.000, line 1 column 7 (length: line 1 column 10)",
      "0 1:8/1:10 | at 0:00.000, line 1 column 8 (length: line 1 column 10)",
      "96 1:12/1:14 | at 0:02.000, line 1 column 12 (length: line 1 column 14)",
      "144 1:12/1:17 | at 0:03.000, line 1 column 12 (length: line 1 column 17)",
      "168 2:6/2:7 | at 0:03.500, line 2 column 6 (length: line 2 column 7)",
      // A note without a length takes it from its letter: one place.
      "216 2:9 | at 0:04.000, line 2 column 9",
  };
  const std::string svg = roll_of(source, true);
  EXPECT_EQ(notes_of(svg), expected);
  // The clock: the roll's ticks per whole note and per line, and each tempo
  // where it starts, in ticks and milliseconds.
  EXPECT_NE(svg.find("data-whole-ticks=\"192\" data-line-ticks=\""), std::string::npos);
  EXPECT_NE(svg.find("<g class=\"tempo\" data-tick=\"0\" data-ms=\"0\" data-tempo=\"60\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<g class=\"tempo\" data-tick=\"168\" data-ms=\"3500\" data-tempo=\"120\"/>"),
            std::string::npos);
}

TEST(PianoRollPlaces, WithoutPlacesTheTitleStillTellsTheTime) {
  const std::vector<std::string> expected = {"0 | at 0:00.000", "48 | at 0:00.500"};
  EXPECT_EQ(notes_of(roll_of("T120 C4 D4", false)), expected);
}

}  // namespace
}  // namespace nuvor
