// nvs2mid's plan: which sources, which outputs, and which layers stand
// between the compile and the writers, decided from the command line alone.
#include "programs/nvs2mid_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvor {
namespace {

bool never_colour(ColorMode) {
  return false;
}

Nvs2midPlan plan_of(std::vector<const char*> args, const char* dev = nullptr) {
  args.insert(args.begin(), "nvs2mid");
  return plan_nvs2mid(static_cast<int>(args.size()), args.data(), dev, &never_colour);
}

struct SinkCase {
  const char* name;
  std::vector<const char*> args;
  bool places;
  bool source_text;
  bool section;
  bool bar_check;
  bool summary;
};

// Places only for the outputs that show them or their warnings, for a
// section and for the bar check (which reports at the bar line); the text only for a page; the
// summary only for the "wrote" lines.
TEST(Nvs2midPlan, PutsInOnlyTheLayersSomethingNeeds) {
  const SinkCase cases[] = {
      {"midi_alone", {"song"}, false, false, false, false, true},
      // The score's warnings name places, though it is written at the end.
      {"score_and_sound",
       {"-o", "a.musicxml", "-o", "a.wav", "song"},
       true,
       false,
       false,
       false,
       true},
      {"roll", {"-o", "a.svg", "song"}, true, false, false, false, true},
      {"events", {"-o", "a.json", "song"}, true, false, false, false, true},
      {"page", {"-o", "a.mid", "-o", "a.html", "song"}, true, true, false, false, true},
      {"section", {"--from-bar", "3", "song"}, true, false, true, false, true},
      {"quiet_check", {"-q", "--check", "song"}, true, false, false, true, false},
  };
  for (const SinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Nvs2midPlan plan = plan_of(c.args);
    ASSERT_EQ(plan.action, Nvs2midPlan::Action::kRun);
    ASSERT_EQ(plan.sources.size(), 1u);
    const SinkPlan& sinks = plan.sources[0].sinks;
    EXPECT_EQ(sinks.places, c.places);
    EXPECT_EQ(sinks.source_text, c.source_text);
    EXPECT_EQ(sinks.section, c.section);
    EXPECT_EQ(sinks.bar_check, c.bar_check);
    EXPECT_EQ(sinks.summary, c.summary);
  }
}

// Each source is named as it is opened, with the MIDI file beside it when
// no output is asked for; a piece file is told by its extension.
TEST(Nvs2midPlan, EverySourceWithItsOutputs) {
  const Nvs2midPlan plan = plan_of({"tunes/waltz", "band.piece", "x.txt", "Y.nvs"}, "96");
  ASSERT_EQ(plan.action, Nvs2midPlan::Action::kRun);
  EXPECT_EQ(plan.whole_ticks, 96);
  // Among several, x.txt is no source: it is skipped, named.
  ASSERT_EQ(plan.sources.size(), 3u);
  EXPECT_EQ(plan.skipped, std::vector<std::string>{"x.txt"});
  EXPECT_EQ(plan.sources[0].name, "tunes/waltz.NVS");
  EXPECT_FALSE(plan.sources[0].piece);
  ASSERT_EQ(plan.sources[0].outputs.size(), 1u);
  EXPECT_EQ(plan.sources[0].outputs[0].name, "tunes/waltz.mid");
  EXPECT_EQ(plan.sources[0].outputs[0].format, OutputFormat::kMidi);
  EXPECT_TRUE(plan.sources[1].piece);
  EXPECT_EQ(plan.sources[1].outputs[0].name, "band.mid");
  EXPECT_EQ(plan.sources[2].name, "Y.nvs");
  EXPECT_EQ(plan.sources[2].outputs[0].name, "Y.mid");
  // Alone, it is compiled whatever its name.
  const Nvs2midPlan alone = plan_of({"x.txt"}, "96");
  ASSERT_EQ(alone.sources.size(), 1u);
  EXPECT_TRUE(alone.skipped.empty());
  EXPECT_EQ(alone.sources[0].outputs[0].name, "x.mid");
}

TEST(Nvs2midPlan, RefusesWhatCantBeDone) {
  const Nvs2midPlan unknown = plan_of({"--no-such-option", "song"});
  EXPECT_EQ(unknown.action, Nvs2midPlan::Action::kRefuse);
  EXPECT_TRUE(unknown.try_help);
  const Nvs2midPlan no_ticks = plan_of({"song"}, "-5");
  EXPECT_EQ(no_ticks.action, Nvs2midPlan::Action::kRefuse);
  EXPECT_FALSE(no_ticks.try_help);
  EXPECT_EQ(no_ticks.problem,
            "DEV gives -5 ticks per whole note; a MIDI file needs a positive number");
  EXPECT_EQ(plan_of({"--help"}).action, Nvs2midPlan::Action::kHelp);
  EXPECT_EQ(plan_of({"--version"}).action, Nvs2midPlan::Action::kVersion);
}

}  // namespace
}  // namespace nuvor
