// nvs2mid's MusicXML end to end: every example written with -o, checked
// against the schema, read back against nuvor's listing and engraved by
// LilyPond (musicxml2ly, then lilypond).
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "support/musicxml_read.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

ProcessResult run_in(const std::filesystem::path& dir, const std::string& program,
                     std::vector<std::string> args) {
  ProcessOptions options;
  options.args = std::move(args);
  options.cwd = dir;
  options.env["DEV"] = std::nullopt;
  options.env["DBG"] = std::nullopt;
  return run_process(program, options);
}

bool mentions_an_error(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("error") != std::string::npos;
}

struct Example {
  std::string name;
  std::string source;
  std::filesystem::path score;  // the MusicXML nvs2mid wrote
};

class MusicXmlExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path examples = std::filesystem::path(NUVOR_SOURCE_DIR) / "examples";
    if (!std::filesystem::exists(examples)) GTEST_SKIP() << "no examples";
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
      if (entry.path().extension() != ".NVS") continue;
      Example example;
      example.name = entry.path().stem().string();
      example.source = *read_file(entry.path());
      const std::filesystem::path dir = dir_ / example.name;
      dir_.write(example.name + "/piece.NVS", example.source);
      const ProcessResult run =
          run_in(dir, NVS2MID_BINARY, {"-q", "piece", "-o", "piece.musicxml"});
      EXPECT_EQ(run.exit_code, 0) << example.name << ": " << run.err;
      EXPECT_EQ(run.out, "") << example.name;
      example.score = dir / "piece.musicxml";
      examples_.push_back(example);
    }
    std::sort(examples_.begin(), examples_.end(),
              [](const Example& a, const Example& b) { return a.name < b.name; });
  }
  TempDir dir_{"nuvor-musicxml-examples"};
  std::vector<Example> examples_;
};

TEST_F(MusicXmlExamples, ValidateAgainstTheSchema) {
  if (!std::filesystem::exists(musicxml_schema_dir() / "musicxml.xsd")) {
    GTEST_SKIP() << "no MusicXML 4.0 schema at " << musicxml_schema_dir()
                 << " (set NUVOR_MUSICXML_SCHEMA_DIR)";
  }
  for (const Example& example : examples_) {
    EXPECT_EQ(schema_problems(example.score), "") << example.name;
  }
}

TEST_F(MusicXmlExamples, ReadBackToTheListingsNotes) {
  for (const Example& example : examples_) {
    const ReadBack back = read_musicxml(example.score);
    ASSERT_EQ(back.errors, "") << example.name;
    EXPECT_EQ(back.sounds, listing_sounds(example.source, 192)) << example.name;
  }
}

// Engraving takes LilyPond a second or two a piece: the examples go through
// side by side.
TEST_F(MusicXmlExamples, EngraveInLilyPond) {
  std::vector<std::future<std::string>> runs;
  for (const Example& example : examples_) {
    runs.push_back(std::async(std::launch::async, [example] {
      const std::filesystem::path dir = example.score.parent_path();
      const ProcessResult convert =
          run_in(dir, "/usr/bin/musicxml2ly", {"--output=piece.ly", "piece.musicxml"});
      if (convert.exit_code != 0 || mentions_an_error(convert.err)) {
        return example.name + ": musicxml2ly: " + convert.err;
      }
      const ProcessResult engrave =
          run_in(dir, "/usr/bin/lilypond", {"--png", "--output=piece", "piece.ly"});
      if (engrave.exit_code != 0 || mentions_an_error(engrave.err)) {
        return example.name + ": lilypond: " + engrave.err;
      }
      if (!std::filesystem::exists(dir / "piece.png")) return example.name + ": no picture";
      return std::string();
    }));
  }
  for (auto& run : runs) EXPECT_EQ(run.get(), "");
}

// A score nvs2mid wrote is replaced without --force; another one is not.
TEST(MusicXmlFile, OnlyItsOwnScoreIsReplaced) {
  TempDir dir("nuvor-musicxml-file");
  dir.write("song.NVS", "C D E F |");
  ASSERT_EQ(run_in(dir.path(), NVS2MID_BINARY, {"-q", "song", "-o", "song.musicxml"}).exit_code, 0);
  EXPECT_EQ(run_in(dir.path(), NVS2MID_BINARY, {"-q", "song", "-o", "song.musicxml"}).exit_code, 0);
  dir.write("other.musicxml", "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"/>\n");
  const ProcessResult refused =
      run_in(dir.path(), NVS2MID_BINARY, {"song", "-o", "other.musicxml"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("it is not a MusicXML score"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
