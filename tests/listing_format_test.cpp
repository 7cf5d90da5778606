// The exact text of every kind of listing line, and where quoted text lands
// among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"
#include "support/listing_lines.hpp"

namespace {

using namespace nuvor::testing;
using nuvor::testing::compile_both;

// The line builders themselves, checked against lines written out by hand
// (a middle dot shows one blank). Every other table relies on them.
TEST(ListingLineBuilders, MatchHandWrittenLines) {
  struct Shown {
    std::string built;
    std::string shown;
  };
  const std::vector<Shown> cases = {
      {note_line(60, 24, 21), "··60··24··21··64·C·4"},
      {pause_line(24), "···0··24···0···0·PAUSE"},
      {note_line(61, 24, 21), "··61··24··21··64·Db4"},
      {sharp_note_line(61, 24, 21), "··61··24··21··64·C#4"},
      {bar_line(2, 192), "BAR···2·192"},
      {note_line(23, 24, 21), "··23··24··21··64·B·0"},
      {note_line(132, 24, 21), "·132··24··21··64·C·10"},
      {note_line(60, 1023, 895), "··60·1023·895··64·C·4"},
      {named_note_line(70, 48, 42, 127, "Bb", 4), "··70··48··42·127·Bb4"},
      {pause_line(16, 14), "···0··16··14···0·PAUSE"},
      {sharps_line(3), "WITH·3·SHARPS"},
      {flats_line(2), "WITH·2·FLATTS"},
      {time_line(3, 4), "TIME·3/4"},
      {volume_line(120), "VOLUME·120"},
      {tempo_line(100), "TEMPO·100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built, dots_to_blanks(c.shown) + "\n");
  }
  EXPECT_EQ(listing({"a\n", "b\n"}), "a\r\nb\r\n");
}

TEST(ListingFormat, LineKindsAsWritten) {
  const std::vector<ListingCase> cases = {
      {"C8", {note_line(60, 24, 21)}},
      {"R8", {pause_line(24)}},
      // Before any key signature a black key is spelled with a flat.
      {"C#8", {named_note_line(61, 24, 21, 64, "Db", 4)}},
      {":1: C#8", {sharps_line(1), named_note_line(61, 24, 21, 64, "C#", 4)}},
      // Names follow the kind of the last key signature, switching back and forth.
      {"C#8 :1: C#8 :-1: C#8 :2: C#8",
       {named_note_line(61, 24, 21, 64, "Db", 4), sharps_line(1),
        named_note_line(61, 24, 21, 64, "C#", 4), flats_line(1),
        named_note_line(61, 24, 21, 64, "Db", 4), sharps_line(2),
        named_note_line(61, 24, 21, 64, "C#", 4)}},
      {"C1 |", {note_line(60, 192, 168), bar_line(2, 192)}},
      {"\"abc\"T120", {"abc", tempo_line(120)}},
      // The note C of octave 1 lowered is number 23: pitch class of B, octave 0.
      {"O2 < C-", {named_note_line(23, 24, 21, 64, "B", 0)}},
      {"K23", {named_note_line(23, 24, 21, 64, "B", 0)}},
      // Octave numbers of two digits are written in full.
      {"O10 C", {named_note_line(132, 24, 21, 64, "C", 10)}},
      {"O10 B#", {named_note_line(144, 24, 21, 64, "C", 11)}},
      // A velocity of three digits fills its field exactly.
      {"@V127 C", {volume_line(127), named_note_line(60, 24, 21, 127, "C", 4)}},
      {"", {}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(ListingFormat, WideStepAndGatePushTheLineRight) {
  // At 1023 ticks per whole note a whole note is 1023 ticks; its gate is
  // 1023 * 7 / 8 = 895, or 1023 * 9 / 8 = 1150 when tied.
  expect_case({"C1", {note_line(60, 1023, 895)}}, at_whole_ticks(1023));
  expect_case({"C1^", {note_line(60, 1023, 1150)}}, at_whole_ticks(1023));
  EXPECT_EQ(note_line(60, 1023, 1150), dots_to_blanks("··60·1023·1150··64·C·4") + "\n");
}

// Quoted text is copied when the parser reads the next token: before the
// lines of an element that still needs a lookahead, after the lines of one
// that ended without one.
TEST(ListingFormat, QuotedTextOrderAroundElements) {
  const std::string c4 = note_line(60, 48, 42);
  const std::vector<ListingCase> cases = {
      {"C8\"x\"D8", {"x", note_line(60, 24, 21), note_line(62, 24, 21)}},
      {"C8^\"x\"D8", {note_line(60, 24, 27), "x", note_line(62, 24, 21)}},
      {"C4\"x\"", {"x", c4}},
      {"C\"x\"", {"x", note_line(60, 24, 21)}},
      {"C4...\"x\"", {"x", note_line(60, 90, 78)}},
      {"C4^\"x\"", {note_line(60, 48, 54), "x"}},
      {"T120\"x\"", {tempo_line(120), "x"}},
      {"|\"x\"", {bar_line(2, 0), "x"}},
      {":1:\"x\"", {sharps_line(1), "x"}},
      {":3/4:\"x\"", {time_line(3, 4), "x"}},
      {"V10\"x\"", {volume_line(80), "x"}},
      // A rhythm list closed by "]" finishes its element at once.
      {"C[D4]\"x\"", {c4, "x"}},
      // Inside a chord or a list the text stands before all of the element's lines.
      {"(C\"x\"E)4", {"x", note_line(60, 0, 42), note_line(64, 48, 42)}},
      {"C[D4\"x\"]", {"x", c4}},
      // A line feed inside quoted text is stored like any other line end.
      {"\"a\nb\"C4", {"a\nb", c4}},
      {"\"line\n\"C4", {"line\n", c4}},
  };
  for (const auto& c : cases) expect_case(c);
}

}  // namespace
