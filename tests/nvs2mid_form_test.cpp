// nvs2mid with a piece that plays a form: a mistake in the form writes
// nothing, and the score of the unrolled form validates and plays in
// MuseScore as the MIDI file does.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/midi_events.hpp"
#include "support/musescore.hpp"
#include "support/musicxml_read.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

TEST(Nvs2midForm, AMistakeInTheFormWritesNothingWithStatusTwo) {
  TempDir dir("nvs2mid-form");
  dir.write("tune.NVS", "L4 C D E F | G A B > C |\n");
  const std::pair<const char*, const char*> cases[] = {
      {"section A bars 2-3\nform A A\npart tune\n",
       "song.piece:1: section A names bars 2-3, but tune.NVS holds 2 bars\n"},
      {"section A bars 1\nform A B\npart tune\n",
       "song.piece:2: the form names \"B\", which no section line defines\n"},
      {"section A bars 1\nsection B bars 2\nform A [2 B\npart tune\n",
       "song.piece:3: ending 2 stands outside a repeat: an ending follows music inside |: ... "
       ":|\n"},
  };
  for (const auto& [text, error] : cases) {
    dir.write("song.piece", text);
    const ProcessResult run =
        run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "song.mid", "-o", "song.svg", "song.piece"});
    EXPECT_EQ(run.exit_code, 2) << text;
    EXPECT_EQ(run.err, error) << text;
    EXPECT_FALSE(std::filesystem::exists(dir / "song.mid")) << text;
    EXPECT_FALSE(std::filesystem::exists(dir / "song.svg")) << text;
  }
}

TEST(Nvs2midForm, TheScoreOfTheFormValidatesAndPlaysAsTheMidiFile) {
  TempDir dir("nvs2mid-form");
  dir.write("tune.NVS", "T96 L4 C D E F | G2 G2 | C1 | E E E E |\n");
  dir.write("song.piece",
            "section A bars 1\nsection A1 bars 2\nsection A2 bars 3\nsection B bars 4\n"
            "form |: A [1 A1 :| [2 A2 B A\npart tune\n");
  const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY,
                                       {"-o", "song.mid", "-o", "song.musicxml", "song.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find(", 1 part, 6 bars, "), std::string::npos) << run.err;
  // The schema is not shipped: without it only the playing is checked.
  if (std::filesystem::exists(musicxml_schema_dir() / "musicxml.xsd")) {
    EXPECT_EQ(schema_problems(dir / "song.musicxml"), "");
  }
  const MidiCsv ours = read_midi(dir / "song.mid");
  // A C D E F, A1 G G, A again, A2 C, B E E E E, A.
  EXPECT_EQ(onsets(ours).size(), 4u + 2 + 4 + 1 + 4 + 4);

  if (std::string why; !musescore_midi(dir / "song.musicxml", dir / "score.mid", why)) {
    GTEST_SKIP() << why;
  }
  const MidiCsv theirs = read_midi(dir / "score.mid");
  EXPECT_EQ(onsets(theirs), onsets(ours));
}

TEST(Nvs2midForm, BarsChosenOnTheCommandLineCountThroughTheForm) {
  TempDir dir("nvs2mid-form");
  dir.write("tune.NVS", "L4 C D E F | G A B > C |\n");
  dir.write(
      "song.piece",
      "piece Song\nsection A bars 1\nsection B bars 2\nform |: A :| B\npart tune name=Tune\n");
  // The form plays C D E F twice, then G A B C: its bars 2 and 3 are the tune as written.
  dir.write("plain.NVS", "L4 C D E F | G A B > C |\n");
  dir.write("plain.piece", "piece Song\npart plain name=Tune\n");
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY,
                       {"--from-bar", "2", "--to-bar", "3", "-o", "cut.mid", "song.piece"})
                .exit_code,
            0);
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "plain.mid", "plain.piece"}).exit_code,
            0);
  EXPECT_EQ(read_midi(dir / "cut.mid").lines, read_midi(dir / "plain.mid").lines);

  const ProcessResult past =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"--from-bar", "5", "-o", "past.mid", "song.piece"});
  EXPECT_EQ(past.exit_code, 2);
  EXPECT_NE(past.err.find("song.piece has no bar 5"), std::string::npos) << past.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "past.mid"));
}

// Each change of a setting once: a written-out source that repeats a
// setting already in force writes it again, which changes nothing heard.
std::vector<TimedValue> changes(const std::vector<TimedValue>& values) {
  std::vector<TimedValue> kept;
  for (const TimedValue& value : values) {
    if (kept.empty() || kept.back().value != value.value) kept.push_back(value);
  }
  return kept;
}

// The bars of a source as its bar lines divide it, quoted text kept whole.
std::vector<std::string> bars_of(const std::string& source) {
  std::vector<std::string> bars(1);
  bool in_text = false;
  for (const char c : source) {
    if (c == '"') in_text = !in_text;
    if (c == '|' && !in_text) {
      bars.emplace_back();
    } else {
      bars.back() += c;
    }
  }
  return bars;
}

// The jig of the examples, written once with its repeats and endings, plays
// as its bars written out in the order a musician plays them: A, its first
// ending, A, its second ending, then the same for B.
TEST(Nvs2midForm, TheJigOfTheExamplesPlaysAsItsBarsWrittenOut) {
  const std::filesystem::path examples = std::filesystem::path(NUVOR_SOURCE_DIR) / "examples";
  const std::optional<std::string> tune = read_file(examples / "jig" / "tune.NVS");
  const std::optional<std::string> piece = read_file(examples / "jig.piece");
  ASSERT_TRUE(tune && piece);
  const std::vector<std::string> bars = bars_of(*tune);
  ASSERT_EQ(bars.size(), 18u);
  // The sections of jig.piece: A 1-7, A1 8, A2 9, B 10-16, B1 17, B2 18.
  const std::vector<std::pair<int, int>> played = {{1, 7},   {8, 8},   {1, 7},   {9, 9},
                                                   {10, 16}, {17, 17}, {10, 16}, {18, 18}};
  std::string written;
  for (const auto& [first, last] : played) {
    for (int bar = first; bar <= last; ++bar) {
      written += bars[static_cast<std::size_t>(bar - 1)];
      written += bar == 18 ? "\n" : "|";
    }
  }
  TempDir dir("nvs2mid-jig");
  dir.write("jig/tune.NVS", *tune);
  dir.write("jig.piece", *piece);
  dir.write("written.NVS", written);
  const ProcessResult form =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "--check", "jig.piece", "-o", "jig.mid"});
  const ProcessResult out =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "written.NVS", "-o", "written.mid"});
  ASSERT_EQ(form.exit_code, 0) << form.err;
  ASSERT_EQ(out.exit_code, 0) << out.err;
  const Performance jig = performance_from_midi(read_midi(dir / "jig.mid"));
  const Performance flat = performance_from_midi(read_midi(dir / "written.mid"));
  EXPECT_EQ(jig.notes, flat.notes);
  // A's seven bars hold 34 notes and B's 32, each played twice; each half's
  // first ending 2 notes, its second 1.
  EXPECT_EQ(jig.notes.size(), 2u * 34u + 2u + 1u + 2u * 32u + 2u + 1u);
  EXPECT_EQ(changes(jig.tempos), changes(flat.tempos));
  EXPECT_EQ(changes(jig.times), changes(flat.times));
  EXPECT_EQ(changes(jig.keys), changes(flat.keys));
  EXPECT_EQ(changes(jig.tempos).size(), 1u);
}

}  // namespace
}  // namespace nuvor::testing

#endif
