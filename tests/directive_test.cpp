// Settings elements, bar lines, the pending tone "_" and the elements that
// are accepted without effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"
#include "support/listing_lines.hpp"

namespace {

using namespace nuvor::testing;
using nuvor::testing::compile_both;

TEST(DirectiveSettings, VolumeLines) {
  const std::vector<ListingCase> cases = {
      {"V15", {volume_line(120)}},
      {"V16", {volume_line(127)}},
      {"V0", {volume_line(0)}},
      {"@V127", {volume_line(127)}},
      {"@V200", {volume_line(127)}},
      {"@V0", {volume_line(0)}},
      // Every later note line carries the new velocity; pause lines never do.
      {"V1 C R", {volume_line(8), note_line(60, 24, 21, 8), pause_line(24)}},
      {"@V0 C", {volume_line(0), note_line(60, 24, 21, 0)}},
      {"@V100 C V2 C",
       {volume_line(100), note_line(60, 24, 21, 100), volume_line(16), note_line(60, 24, 21, 16)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(DirectiveSettings, GateAndDefaultLengthWriteNoLine) {
  const std::vector<ListingCase> cases = {
      {"Q3", {}},
      {"L4", {}},
      {"Q9 C8", {note_line(60, 24, 27)}},
      {"Q12 C8", {note_line(60, 24, 27)}},
      {"Q0 C8", {note_line(60, 24, 0)}},
      {"Q4 C4 Q7 C4", {note_line(60, 48, 24), note_line(60, 48, 42)}},
      {"L4 C", {note_line(60, 48, 42)}},
      {"L2 C L16 C", {note_line(60, 96, 84), note_line(60, 12, 10)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(DirectiveSettings, TempoAndTimeSignature) {
  const std::vector<ListingCase> cases = {
      {"T120", {tempo_line(120)}},
      {"T0", {tempo_line(0)}},
      {"T300", {tempo_line(300)}},
      {"T65536", {tempo_line(0)}},
      {"T32768", {tempo_line(-32768)}},
      {":3/4:", {time_line(3, 4)}},
      {":6/8: :0/0:", {time_line(6, 8), time_line(0, 0)}},
      // The time signature never inserts a bar line nor checks bar lengths.
      {":3/4: C1 C1 |",
       {time_line(3, 4), note_line(60, 192, 168), note_line(60, 192, 168), bar_line(2, 384)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(DirectiveBars, NumbersAndTicks) {
  const std::vector<ListingCase> cases = {
      {"|", {bar_line(2, 0)}},
      {"| |", {bar_line(2, 0), bar_line(3, 0)}},
      {"C1 | |", {note_line(60, 192, 168), bar_line(2, 192), bar_line(3, 0)}},
      {"C4 | C4 C4 |",
       {note_line(60, 48, 42), bar_line(2, 48), note_line(60, 48, 42), note_line(60, 48, 42),
        bar_line(3, 96)}},
      // Rests count toward the bar like notes.
      {"R2 C2 |", {pause_line(96), note_line(60, 96, 84), bar_line(2, 192)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(DirectiveBars, BarLineEndsTheAccidentalsOfTheBar) {
  expect_case({":1: C# C | C",
               {sharps_line(1), sharp_note_line(61, 24, 21), sharp_note_line(61, 24, 21),
                bar_line(2, 48), sharp_note_line(60, 24, 21)}});
  expect_case({":1: F- F | F",
               {sharps_line(1), sharp_note_line(64, 24, 21), sharp_note_line(64, 24, 21),
                bar_line(2, 48), sharp_note_line(66, 24, 21)}});
}

TEST(DirectivePendingTone, JoinsTheNextNote) {
  const std::vector<ListingCase> cases = {
      {"_C E", {note_line(60, 0, 21), note_line(64, 24, 21)}},
      {"_C _D E4", {note_line(60, 0, 42), note_line(62, 0, 42), note_line(64, 48, 42)}},
      // Before a rest the pending pitch sounds for the rest's length.
      {"_C R4", {note_line(60, 48, 42)}},
      {"_R C", {note_line(60, 24, 21)}},
      {"_R R4", {pause_line(48)}},
      // A group drops it.
      {"_C (EG)4", {note_line(64, 0, 42), note_line(67, 48, 42)}},
      // Velocity and names are those in force when the note is written.
      {"_C V15 E", {volume_line(120), note_line(60, 0, 21, 120), note_line(64, 24, 21, 120)}},
      {"_C# :1: D", {sharps_line(1), sharp_note_line(61, 0, 21), sharp_note_line(62, 24, 21)}},
      // Each length of the note plays the pending tone again.
      {"_C E[C4 C8]",
       {note_line(60, 0, 42), note_line(64, 48, 42), note_line(60, 0, 21), note_line(64, 24, 21)}},
      // A pending tone at the end of the source is never written.
      {"C _E", {note_line(60, 24, 21)}},
      {"_K70 C", {note_line(70, 0, 21), note_line(60, 24, 21)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(DirectiveIgnored, LeaveListingAndConsoleUnchanged) {
  const std::vector<std::string> ignored = {"M", "M5", "S3", "@2", "@W3", "Y1,2", "Z1,2", "!"};
  const std::vector<std::string> plain = {note_line(60, 48, 42), note_line(62, 48, 42)};
  for (const auto& element : ignored) {
    expect_case({element, {}});
    expect_case({"C4 " + element + " D4", plain});
    expect_case({"C4 " + element + element + " D4", plain});
  }
}

TEST(DirectiveIgnored, MBeforeFOrBIsANote) {
  expect_case({"M F4", {note_line(65, 48, 42)}});
  expect_case({"MB", {note_line(71, 24, 21)}});
  expect_case({"M5 F", {note_line(65, 24, 21)}});
}

}  // namespace
