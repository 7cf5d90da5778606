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

// Runs the built nvs2mid on whole pieces in temporary directories and checks the MusicXML it
// leaves there. The MusicXmlExamples fixture converts the .NVS examples before each of its tests,
// which then validate, read back or engrave the scores. The two tests at the end write small
// inputs of their own, for a piece of two parts and for replacing an existing file. Engraving runs
// musicxml2ly and then lilypond, and this function finds the word "error" in any letter case in
// what they print, even when a tool exits with 0.
bool mentions_an_error(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("error") != std::string::npos;
}

struct Example {
  // The file name without its extension; it labels failures and names the example's directory.
  std::string name;
  // The piece's full text, kept so that the listing's notes can be worked out from it and compared
  // with the score's.
  std::string source;
  std::filesystem::path score;  // the MusicXML nvs2mid wrote
};

class MusicXmlExamples : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the examples are converted again every time.
  // Skipping here also skips the test's body.
  void SetUp() override {
    const std::filesystem::path examples = std::filesystem::path(NUVOR_SOURCE_DIR) / "examples";
    if (!std::filesystem::exists(examples)) GTEST_SKIP() << "no examples";
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
      // The comparison minds letter case, so a file ending in .nvs is passed over.
      if (entry.path().extension() != ".NVS") continue;
      Example example;
      example.name = entry.path().stem().string();
      example.source = *read_file(entry.path());
      // Each example has its own directory, so the fixed names piece.NVS, piece.musicxml and
      // piece.ly do not collide when pieces are engraved side by side.
      const std::filesystem::path dir = dir_ / example.name;
      dir_.write(example.name + "/piece.NVS", example.source);
      const ProcessResult run =
          run_in_dir(dir, NVS2MID_BINARY, {"-q", "piece", "-o", "piece.musicxml"});
      // A failed conversion is recorded without stopping the loop, so the remaining examples are
      // still converted. With -q, standard output must stay empty.
      EXPECT_EQ(run.exit_code, 0) << example.name << ": " << run.err;
      EXPECT_EQ(run.out, "") << example.name;
      example.score = dir / "piece.musicxml";
      examples_.push_back(example);
    }
    // A directory is listed in no particular order; sorting makes the order of checks and failures
    // repeatable.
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
    // A score that cannot be read ends the test here, while differing notes below are only
    // recorded and the next example follows.
    ASSERT_EQ(back.errors, "") << example.name;
    EXPECT_EQ(back.sounds, listing_sounds(example.source, 192)) << example.name;
  }
}

// What went wrong when LilyPond engraved `dir`/piece.musicxml: empty when
// musicxml2ly and lilypond both succeeded without an error.
std::string engraving_problems(const std::filesystem::path& dir) {
  // This step must come first, since it writes the piece.ly that lilypond reads. Each failure
  // returns at once, so the text names the first tool that went wrong.
  const ProcessResult convert =
      run_in_dir(dir, "/usr/bin/musicxml2ly", {"--output=piece.ly", "piece.musicxml"});
  if (convert.exit_code != 0 || mentions_an_error(convert.err))
    return "musicxml2ly: " + convert.err;
  const ProcessResult engrave =
      run_in_dir(dir, "/usr/bin/lilypond", {"--png", "--output=piece", "piece.ly"});
  if (engrave.exit_code != 0 || mentions_an_error(engrave.err)) return "lilypond: " + engrave.err;
  // A clean exit is not enough: the picture itself has to exist.
  if (!std::filesystem::exists(dir / "piece.png")) return "no picture";
  return {};
}

// Engraving takes LilyPond a second or two a piece: the examples, and the
// piece of several parts, go through side by side.
TEST_F(MusicXmlExamples, EngraveInLilyPond) {
  std::vector<std::future<std::string>> runs;
  for (const Example& example : examples_) {
    // The launch policy gives each piece a thread of its own at once, not a run deferred until
    // get(). The example is captured by copy, so the thread does not depend on the loop's
    // reference.
    runs.push_back(std::async(std::launch::async, [example] {
      const std::string problems = engraving_problems(example.score.parent_path());
      return problems.empty() ? problems : example.name + ": " + problems;
    }));
  }
  const std::filesystem::path examples = std::filesystem::path(NUVOR_SOURCE_DIR) / "examples";
  if (std::filesystem::exists(examples / "band.piece")) {
    const std::filesystem::path band = dir_ / "band";
    std::filesystem::create_directories(band);
    // The folder is copied to lie beside band.piece, as it does in the examples, so paths relative
    // to the piece file still lead to its parts.
    std::filesystem::copy(examples / "band", band / "band",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(examples / "band.piece", band / "band.piece");
    // The score is named piece.musicxml because engraving_problems looks for that name.
    const ProcessResult run =
        run_in_dir(band, NVS2MID_BINARY, {"-q", "band.piece", "-o", "piece.musicxml"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // A missing schema drops only this check and does not skip the test, so the engraving still
    // runs.
    if (std::filesystem::exists(musicxml_schema_dir() / "musicxml.xsd")) {
      EXPECT_EQ(schema_problems(band / "piece.musicxml"), "");
    }
    runs.push_back(std::async(std::launch::async, [band] {
      const std::string problems = engraving_problems(band);
      return problems.empty() ? problems : "band.piece: " + problems;
    }));
  }
  // get() waits for each run. The expectations are checked here on the test's own thread, and the
  // threads only hand back text.
  for (auto& run : runs) EXPECT_EQ(run.get(), "");
}

// A piece file gives one part of the score per part, named as in the piece
// file, each note for note as its source's listing says, transposed where
// the part is.
TEST(MusicXmlPiece, EachPartIsAPartOfTheScore) {
  TempDir dir("nuvor-musicxml-piece");
  const std::string tune = ":3/4: T96 L4 E G >C | <B2 A4 | G2. |";
  const std::string low = ":3/4: (CEG)2. | (DFA)2. | (CEG)2. |";
  dir.write("duet/tune.NVS", tune);
  dir.write("duet/low.NVS", low);
  // The title and the second name hold &, < and >, which have to be escaped in XML. The quotes
  // keep the space inside the name.
  dir.write("duet.piece",
            "piece Duet & Co\npart duet/tune.NVS name=Tune\n"
            "part duet/low.NVS name=\"Low <strings>\" transpose=-12\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "duet.piece", "-o", "duet.musicxml"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto score = dir / "duet.musicxml";
  if (std::filesystem::exists(musicxml_schema_dir() / "musicxml.xsd")) {
    EXPECT_EQ(schema_problems(score), "");
  }
  const std::string text = *read_file(score);
  EXPECT_NE(text.find("<work-title>Duet &amp; Co</work-title>"), std::string::npos);
  EXPECT_NE(text.find("<part-name>Low &lt;strings&gt;</part-name>"), std::string::npos);
  const ReadBack back = read_musicxml(score);
  ASSERT_EQ(back.errors, "");
  EXPECT_EQ(back.part_ids, (std::vector<std::string>{"P1", "P2"}));
  // The size is asserted because both parts are indexed below.
  ASSERT_EQ(back.part_sounds.size(), 2u);
  EXPECT_EQ(back.part_sounds[0], listing_sounds(tune, 192));
  // The listing is made from the source alone and knows nothing of the transposition, so 12
  // semitones are taken off each expected pitch before comparing.
  std::vector<ScoreSound> lowered = listing_sounds(low, 192);
  for (ScoreSound& sound : lowered) sound.pitch -= 12;
  EXPECT_EQ(back.part_sounds[1], lowered);
  // The low part reads in the bass clef.
  EXPECT_NE(text.find("<sign>F</sign>"), std::string::npos);
}

// A score nvs2mid wrote is replaced without --force; another one is not.
TEST(MusicXmlFile, OnlyItsOwnScoreIsReplaced) {
  TempDir dir("nuvor-musicxml-file");
  dir.write("song.NVS", "C D E F |");
  // This first run has to succeed, or the second would find no score to replace.
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "song", "-o", "song.musicxml"}).exit_code,
            0);
  EXPECT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "song", "-o", "song.musicxml"}).exit_code,
            0);
  // This is a well-formed score with the right root element, but not one nvs2mid wrote, so the run
  // must end with exit code 1.
  dir.write("other.musicxml", "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"/>\n");
  const ProcessResult refused =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"song", "-o", "other.musicxml"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("it is not a MusicXML score"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
