// What nvs2mid says about a piece: its bars and its playing time, which
// follows every tempo as the MIDI file plays it, and the texts of both.
#include "events/piece_summary.hpp"

#include <gtest/gtest.h>

#include "compile/compile.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor {
namespace {

struct SummaryCase {
  const char* source;
  std::int16_t whole_ticks;
  std::int64_t bars;
  double seconds;
  const char* shown;  // rounded to the second, a half up
};

TEST(PieceSummary, CountsBarsAndPlayingTime) {
  // At tempo T a whole note of W ticks lasts 240 / T seconds; a bare
  // letter is 24 ticks long.
  const SummaryCase cases[] = {
      {"", 192, 0, 0.0, "0:00"},
      {"C4 D4 E4 F4 |", 192, 1, 2.0, "0:02"},     // a bar line with nothing after it
      {"C4 D4 E4 F4 | G4", 192, 2, 2.5, "0:03"},  // the last bar counts when music follows
      {"R4 C4 | R2", 192, 2, 2.0, "0:02"},        // rests take their time
      {"(CEG)4 C4", 192, 1, 1.0, "0:01"},         // a chord's tones sound together
      {"C4 C4 T60 C4 |", 192, 1, 2.0, "0:02"},    // 0.5 + 0.5 at 120, then 1.0 at 60
      {"T3 C4", 192, 1, 0.5, "0:01"},             // a tempo MIDI leaves out keeps the one before
      {"C4", 96, 1, 0.5, "0:01"},                 // the same at 96 ticks a whole note
      // Ten sixteenths at 100: 120 ticks, exactly a second and a half; a
      // sum of ten 0.15 s steps falls just short of it, and would show 0:01.
      {"T100 L16 C C C C C C C C C C", 192, 1, 1.5, "0:02"},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.source);
    PieceSummary summary(c.whole_ticks);
    NullSink console_sink;
    TextWriter console(console_sink);
    CompileSettings settings;
    settings.whole_ticks = c.whole_ticks;
    compile(c.source, summary, console, settings);
    EXPECT_EQ(summary.bars(), c.bars);
    EXPECT_DOUBLE_EQ(summary.seconds(), c.seconds);
    EXPECT_EQ(playing_time_text(summary.seconds()), c.shown);
  }
}

TEST(PieceSummary, PlayingTimeAndSizeTexts) {
  const std::pair<double, const char*> times[] = {
      {0.0, "0:00"}, {1.5, "0:02"}, {48.4, "0:48"}, {723.0, "12:03"}, {3727.0, "1:02:07"}};
  for (const auto& [seconds, text] : times) EXPECT_EQ(playing_time_text(seconds), text) << seconds;
  const std::pair<std::uint64_t, const char*> sizes[] = {
      {812, "812 B"}, {1900, "1.9 kB"}, {23'400'000, "23.4 MB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(file_size_text(bytes), text) << bytes;
}

}  // namespace
}  // namespace nuvor
