// nvs2mid's scores as files: the title of a single source, a section's bar
// numbers, a piece's instruments and drum staff, and the printed score
// (-o song.pdf) that LilyPond engraves.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/musicxml_read.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

// Runs the nvs2mid binary on small sources in a temporary folder and checks the files it writes,
// along with its exit code and messages. The title and section tests go through this helper, which
// writes song.NVS, converts it to song.musicxml and returns the score's text; the piece and PDF
// tests build their own folders and command lines. Extra options go after the fixed arguments, and
// --force lets a test call the helper twice on the same folder, the second score replacing the
// first.
std::string score_of(TempDir& dir, const std::string& source,
                     std::vector<std::string> options = {}) {
  dir.write("song.NVS", source);
  std::vector<std::string> args = {"-q", "--force", "song", "-o", "song.musicxml"};
  args.insert(args.end(), options.begin(), options.end());
  const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY, args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return *read_file(dir / "song.musicxml");
}

TEST(ScoreTitle, TheFirstQuotedLineElseTheFileName) {
  struct Case {
    std::string source;
    std::string title;
  };
  // 61 characters, used below as a line too long to be taken for a title, so the file name stands
  // in.
  const std::string long_text(61, 'a');
  const Case cases[] = {
      {"\"Evening Song\" C D E F |", "Evening Song"},
      {"  \"  Evening Song  \"\nC D E F |", "Evening Song"},
      {"C D E F | \"Evening Song\" G1 |", "song"},  // after the first notes
      {"\"" + long_text + "\" C D E F |", "song"},  // too long for a title
      {"\"Two\nlines\" C D E F |", "song"},         // more than one line
      {"C D E F |", "song"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so a score left by the case before can't be mistaken for this
    // one's.
    TempDir dir("nuvor-score-title");
    const std::string score = score_of(dir, c.source);
    EXPECT_NE(score.find("<work-title>" + c.title + "</work-title>"), std::string::npos)
        << c.source;
  }
}

TEST(ScoreBars, ASectionKeepsThePiecesBarNumbers) {
  TempDir dir("nuvor-score-section");
  // Each entry below gives a bar's number and, last, its length, where a whole note is 192. Bars 3
  // and 4 are E1 and F2 G2, so both are full, and they keep their numbers instead of starting
  // again from 1.
  score_of(dir, "C1 | D1 | E1 | F2 G2 | A1 |", {"--from-bar", "3", "--to-bar", "4"});
  EXPECT_EQ(read_musicxml(dir / "song.musicxml").measures,
            (std::vector<std::string>{"3 no 192", "4 no 192"}));
  // A short first bar of a section is no pickup.
  score_of(dir, "C1 | D1 | E2 | F2 G2 | A1 |", {"--from-bar", "3"});
  // E2 is a half note, so bar 3 is 96 long, half of 192, and still counts as bar 3.
  EXPECT_EQ(read_musicxml(dir / "song.musicxml").measures,
            (std::vector<std::string>{"3 no 96", "4 no 192", "5 no 192"}));
}

// A piece's parts play their instruments; the drums are a percussion staff
// on channel 10; the tempo marks stand once, in the first part.
TEST(ScoreInstruments, EachPartNamesItsInstrument) {
  TempDir dir("nuvor-score-piece");
  dir.write("trio/tune.NVS", "T100 C4 D4 E4 F4 | T80 G1 |");
  dir.write("trio/bass.NVS", "T100 O2 C1 | T80 G1 |");
  dir.write("trio/drums.NVS", "T100 O2 (C F+)4 F+4 (D F+)4 F+4 | (C >C+)1 |");
  dir.write("trio.piece",
            "piece Trio\n"
            "part trio/tune.NVS instrument=\"Alto Sax\" volume=110 pan=32\n"
            "part trio/bass.NVS instrument=34\n"
            "part trio/drums.NVS drums\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "trio.piece", "-o", "trio.musicxml"});
  // Stops the test here on failure, since the score read below exists only if the run succeeded.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto file = dir / "trio.musicxml";
  // The schema check runs only where the MusicXML schema is installed; the checks after it run
  // either way.
  if (std::filesystem::exists(musicxml_schema_dir() / "musicxml.xsd")) {
    EXPECT_EQ(schema_problems(file), "");
  }
  const std::string score = *read_file(file);
  // Alto Sax is General MIDI's 66; volume 110 is 86.61 percent of 127; pan
  // 32 lies halfway to the left, -45 degrees. Channels go in order.
  EXPECT_NE(score.find("<midi-instrument id=\"P1-I1\">\n"
                       "        <midi-channel>1</midi-channel>\n"
                       "        <midi-program>66</midi-program>\n"
                       "        <volume>86.61</volume>\n"
                       "        <pan>-45</pan>"),
            std::string::npos)
      << score;
  EXPECT_NE(score.find("<midi-channel>2</midi-channel>\n        <midi-program>34</midi-program>"),
            std::string::npos);
  // The drum ids are the MIDI key plus one, as MusicXML counts unpitched keys from 1. With C of O2
  // as key 36, C gives 37, D 39, F+ 43 and the C+ an octave up 50.
  for (const char* drum : {"P3-I37", "P3-I39", "P3-I43", "P3-I50"}) {
    EXPECT_NE(score.find(std::string("<midi-instrument id=\"") + drum +
                         "\">\n        <midi-channel>10</midi-channel>"),
              std::string::npos)
        << drum;
  }
  // Key 49, the C+ after the octave sign, is General MIDI's Crash Cymbal 1.
  EXPECT_NE(score.find("<instrument-name>Crash Cymbal 1</instrument-name>"), std::string::npos);
  EXPECT_NE(score.find("<sign>percussion</sign>"), std::string::npos);
  // Tempo marks: two, both in the first part.
  const std::size_t second_part = score.find("<part id=\"P2\">");
  std::size_t marks = 0;
  // Searching again from one past each match moves on to the next mark.
  for (std::size_t at = score.find("<sound tempo="); at != std::string::npos;
       at = score.find("<sound tempo=", at + 1)) {
    EXPECT_LT(at, second_part);
    ++marks;
  }
  // All three sources set T100 and T80, six marks in all, but only the first part's two may be
  // printed.
  EXPECT_EQ(marks, 2u);
  const ReadBack back = read_musicxml(file);
  // Guards the index below, which takes the third part, the drums.
  ASSERT_EQ(back.part_sounds.size(), 3u);
  EXPECT_EQ(back.part_sounds[2],
            listing_sounds("T100 O2 (C F+)4 F+4 (D F+)4 F+4 | (C >C+)1 |", 192));
}

bool has_lilypond() {
  // Both are needed: musicxml2ly turns MusicXML into LilyPond's input and lilypond engraves it.
  // Only these two fixed paths are looked at, so an installation elsewhere leaves the test
  // skipped.
  return std::filesystem::exists("/usr/bin/musicxml2ly") &&
         std::filesystem::exists("/usr/bin/lilypond");
}

TEST(ScorePdf, LilyPondPrintsTheScore) {
  if (!has_lilypond()) GTEST_SKIP() << "no LilyPond";
  TempDir dir("nuvor-score-pdf");
  dir.write("song.NVS", "\"Evening Song\" T90 C4 D4 E4 F4 | G1 |");
  // Run without -q, because the "wrote" message is checked below.
  const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY, {"song", "-o", "song.pdf"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("wrote song.pdf"), std::string::npos) << run.err;
  const std::string pdf = *read_file(dir / "song.pdf");
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  // A line starting with a percent sign is a comment in a PDF, so this mark doesn't show on the
  // page.
  EXPECT_NE(pdf.find("\n% NUVOR nvs2mid printed score"), std::string::npos);
  EXPECT_TRUE(pdf.ends_with("%%EOF\n") || pdf.ends_with("%%EOF")) << pdf.substr(pdf.size() - 20);
  // Its own PDF is replaced; another one is not, without --force.
  EXPECT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "song", "-o", "song.pdf"}).exit_code, 0);
  // Starts like a PDF but lacks the nvs2mid comment line looked for above, so it stands for
  // somebody else's file.
  dir.write("other.pdf", "%PDF-1.4\n%\xc7\xec\x8f\xa2\n% someone else's\n");
  const ProcessResult refused =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-q", "song", "-o", "other.pdf"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("won't overwrite other.pdf"), std::string::npos) << refused.err;
  // Nothing of the engraving is left behind in the folder.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no set order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"other.pdf", "song.NVS", "song.pdf"}));
}

TEST(ScorePdf, WithoutLilyPondNothingIsWritten) {
  TempDir dir("nuvor-score-pdf-missing");
  dir.write("song.NVS", "C D E F |");
  std::filesystem::create_directories(dir / "empty");
  // PATH holds nothing but an empty folder, so the tools can't be found there even on a machine
  // that has them. The MIDI file is asked for first, to show that a later output that can't be
  // made holds back the earlier one too.
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"song", "-o", "song.mid", "-o", "song.pdf"},
                 {{"PATH", (dir / "empty").string()}});
  EXPECT_EQ(run.exit_code, 1);
  // The whole error text is compared, so a "wrote song.mid" line would fail the test as well.
  EXPECT_EQ(run.err,
            "nvs2mid: printing a score needs musicxml2ly and lilypond on the PATH (Debian's "
            "lilypond package); can't write song.pdf\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "song.pdf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "song.mid"));
}

}  // namespace
}  // namespace nuvor::testing

#endif
