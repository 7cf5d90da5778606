// The bar check in bars and beats: each report at the bar line that closes
// the bar, counted in the time signature's beat, a finer note value or
// ticks; a short first bar taken as a pickup; a sequence's bar explained.
#include "events/bar_check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "compile/compile.hpp"
#include "core/fanout_sink.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor {
namespace {

// The writer stores line feeds as the text streams do (CR LF).
std::string without_carriage_returns(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::string checked(std::string_view source, std::int16_t whole_ticks = 192) {
  std::string report;
  StringSink report_bytes(report);
  TextWriter report_text(report_bytes);
  EventPlace place;
  BarCheck check(report_text, whole_ticks, "t.NVS", &place);
  std::string console;
  StringSink console_bytes(console);
  TextWriter console_text(console_bytes);
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  settings.event_place = &place;
  compile(source, check, console_text, settings);
  report_text.flush();
  return without_carriage_returns(report);
}

TEST(BarCheck, ReportsEachMisfitInBeatsAtItsBarLine) {
  const struct {
    const char* what;
    const char* source;
    std::int16_t whole;
    const char* report;
  } cases[] = {
      {"a short bar of 7/8, in eighths", ":7/8: L8 C C C C C C C | C C C C C C |\n", 192,
       "t.NVS:1:38: warning: bar 2 holds 6 eighths; 7/8 needs 7\n"},
      {"a first bar that is too long is no pickup", ":3/4: L4 C C C C | C C C |\n", 192,
       "t.NVS:1:18: warning: bar 1 holds 4 quarters; 3/4 needs 3\n"},
      {"halves", ":2/2: L2 C C | C |\n", 192,
       "t.NVS:1:18: warning: bar 2 holds 1 half; 2/2 needs 2\n"},
      // 168 ticks are three quarters and a half: eighths count them.
      {"a finer note value where the beat does not count the bar",
       ":4/4: L4 C C C C | C C C8 C8 C8 |\n", 192,
       "t.NVS:1:33: warning: bar 2 holds 7 eighths; 4/4 needs 8 eighths\n"},
      // At 100 ticks a whole, an eighth is 12 ticks and 3/8 needs 37 1/2.
      {"ticks where no note value counts the bar", ":3/8: L8 C C C C | C C C |\n", 100,
       "t.NVS:1:18: warning: bar 1 holds 48 ticks; 3/8 needs 37 1/2 ticks\n"
       "t.NVS:1:26: warning: bar 2 holds 36 ticks; 3/8 needs 37 1/2 ticks\n"},
      // (CEG)*8 plays three eighths and counts one toward the bar.
      {"a sequence's bar says why it counts short", ":4/4: L4 C C C C | (CEG)*8 C C C |\n", 192,
       "t.NVS:1:34: warning: bar 2 holds 7 eighths; 4/4 needs 8 eighths\n"
       "t.NVS:1:34: note: a sequence counts only one of its lengths toward the bar; the notes of "
       "this bar take 9 eighths\n"},
      {"a line of its own for each bar", ":3/4: L4 C C C |\nC C |\nC C C C |\n", 192,
       "t.NVS:2:5: warning: bar 2 holds 2 quarters; 3/4 needs 3\n"
       "t.NVS:3:9: warning: bar 3 holds 4 quarters; 3/4 needs 3\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checked(c.source, c.whole), c.report) << c.what;
  }
}

TEST(BarCheck, SaysNothingOfBarsThatFitOrCannotBeChecked) {
  const struct {
    const char* what;
    const char* source;
  } cases[] = {
      {"a pickup of one eighth in 6/8", ":6/8: L8 C | C C C C C C | C C C C C C |\n"},
      {"an empty first bar", ":4/4: | L4 C C C C |\n"},
      {"no time signature", "L4 C C C | C C |\n"},
      {"the last bar without a closing bar line", ":4/4: L4 C C C C | C C\n"},
      {"a triplet fills its beat", ":2/4: L4 {C D E}4 C | C C |\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checked(c.source), "") << c.what;
  }
}

// Without places (the source came through a pipe) the report still names
// the file.
TEST(BarCheck, WithoutPlacesNamesTheFileAlone) {
  std::string report;
  StringSink bytes(report);
  TextWriter text(bytes);
  BarCheck check(text, 192, "p.NVS");
  check.time_signature(3, 4);
  check.bar(2, 144);
  check.note(60, 96, 84, 64, false);
  check.bar(3, 96);
  text.flush();
  EXPECT_EQ(without_carriage_returns(report),
            "p.NVS: warning: bar 2 holds 2 quarters; 3/4 needs 3\n");
  EXPECT_EQ(check.reported(), 1);
  EXPECT_EQ(check.bars_closed(), 2);
}

}  // namespace
}  // namespace nuvor
