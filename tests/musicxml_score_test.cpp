// What a reader of the MusicXML score sees: bars, ties, tuplet brackets,
// accidentals, directions; read back with an XML parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/musicxml_read.hpp"
#include "support/musicxml_text.hpp"
#include "support/run_process.hpp"

namespace {

using nuvor::testing::musicxml_of;
using nuvor::testing::read_musicxml;
using nuvor::testing::ReadBack;
using nuvor::testing::TempDir;

// The fields of the reader's note and rest lines.
enum Field {
  kKind,
  kOnset,
  kPitch,
  kDuration,
  kType,
  kDots,
  kAccidental,
  kRatio,
  kTies,
  kTuplet,
  kDynamics,
  kRelease,
  kBeam
};

ReadBack score_of(std::string_view source, std::int16_t whole_ticks = 192) {
  TempDir dir("nuvor-musicxml");
  const auto file = dir.write("piece.musicxml", musicxml_of(source, whole_ticks).document);
  ReadBack back = read_musicxml(file);
  EXPECT_EQ(back.errors, "");
  return back;
}

// One field of every note (and rest) line, in the order of the score.
std::vector<std::string> column(const ReadBack& back, Field field) {
  std::vector<std::string> values;
  for (const auto& note : back.notes) values.push_back(note[field]);
  return values;
}

struct BarCase {
  const char* name;
  const char* source;
  std::vector<std::string> measures;  // "NUMBER IMPLICIT DURATION", 48 divisions a quarter
};

void PrintTo(const BarCase& c, std::ostream* os) {
  *os << c.name;
}

class Bars : public ::testing::TestWithParam<BarCase> {};

TEST_P(Bars, FollowTheBarLinesAndTheTimeSignature) {
  EXPECT_EQ(score_of(GetParam().source).measures, GetParam().measures);
}

const BarCase kBarCases[] = {
    {"one_per_bar_line", ":3/4: L4 C D E | F G A | B2. |", {"1 no 144", "2 no 144", "3 no 144"}},
    {"a_short_first_bar_is_a_pickup",
     ":3/4: L4 G | >C E G | C2. |",
     {"0 yes 48", "1 no 144", "2 no 144"}},
    {"a_short_last_bar_is_not", ":3/4: L4 C D E | F |", {"1 no 144", "2 no 48"}},
    {"without_bar_lines_the_time_signature_cuts",
     ":2/4: L4 C D E F G",
     {"1 no 96", "2 no 96", "3 no 48"}},
    {"common_time_until_the_piece_gives_a_time",
     "L2 C D E | F |",
     {"1 no 192", "2 no 96", "3 no 96"}},
    {"a_long_bar_is_cut_where_it_overflows",
     ":4/4: L2 C D. E F R4. G1 | :3/4: A2 B2 >C2 |",
     {"1 no 192", "2 no 192", "3 no 192", "4 no 120", "5 no 144", "6 no 144"}},
    {"empty_bars_are_left_out", ":2/4: | C2 | | D2 ||", {"1 no 96", "2 no 96"}},
    {"a_time_change_starts_bars_of_the_new_length",
     ":2/4: C2 | :3/4: D2. E2.",
     {"1 no 96", "2 no 144", "3 no 144"}},
};

INSTANTIATE_TEST_SUITE_P(MusicXml, Bars, ::testing::ValuesIn(kBarCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MusicXmlScore, ANoteCrossingABarIsTiedIntoTheNext) {
  // The chord starts on the last quarter of a 2/4 bar and lasts a half.
  const ReadBack back = score_of(":2/4: L4 C (EG)2 R4 |");
  EXPECT_EQ(column(back, kPitch), (std::vector<std::string>{"60", "64", "67", "64", "67", "-"}));
  EXPECT_EQ(column(back, kTies),
            (std::vector<std::string>{"-", "start", "start", "stop", "stop", "-"}));
  EXPECT_EQ(column(back, kType), (std::vector<std::string>{"quarter", "quarter", "quarter",
                                                           "quarter", "quarter", "quarter"}));
  EXPECT_EQ(back.measures, (std::vector<std::string>{"1 no 96", "2 no 96"}));
}

TEST(MusicXmlScore, ALengthNoValueShowsIsTiedValues) {
  // A triple-dotted half (180 ticks) is a double-dotted half tied to a
  // sixteenth; rests are not tied. A fifth of a whole note (38 ticks) is a
  // dotted eighth and two ticks, a sixteenth 3 in the time of 2.
  const ReadBack back = score_of(":4/4: C2... R16 | R2... C16 | C5 |");
  EXPECT_EQ(column(back, kType), (std::vector<std::string>{"half", "16th", "16th", "half", "16th",
                                                           "16th", "eighth", "64th"}));
  EXPECT_EQ(column(back, kDots),
            (std::vector<std::string>{"2", "0", "0", "2", "0", "0", "1", "0"}));
  EXPECT_EQ(column(back, kTies),
            (std::vector<std::string>{"start", "stop", "-", "-", "-", "-", "start", "stop"}));
  EXPECT_EQ(column(back, kRatio),
            (std::vector<std::string>{"1:1", "1:1", "1:1", "1:1", "1:1", "1:1", "1:1", "3:2"}));
}

TEST(MusicXmlScore, TupletTonesLastTheirNotatedShare) {
  const ReadBack back = score_of(":4/4: {CDEFG}4 {CDE}4 R2 |");
  EXPECT_EQ(column(back, kTuplet),
            (std::vector<std::string>{"start", "-", "-", "-", "stop", "start", "-", "stop", "-"}));
  EXPECT_EQ(column(back, kRatio), (std::vector<std::string>{"5:4", "5:4", "5:4", "5:4", "5:4",
                                                            "3:2", "3:2", "3:2", "1:1"}));
  // Five tones in a quarter of 48 ticks need a fifth of a tick: 240
  // divisions a quarter, so each quintuplet sixteenth lasts 48, each triplet
  // eighth 80, and the bar still adds up to a whole note of 960.
  EXPECT_EQ(back.divisions, 240);
  EXPECT_EQ(column(back, kDuration),
            (std::vector<std::string>{"48", "48", "48", "48", "48", "80", "80", "80", "480"}));
  EXPECT_EQ(back.measures, (std::vector<std::string>{"1 no 960"}));
}

TEST(MusicXmlScore, ATupletAcrossABarLineIsWrittenAsPlainNotes) {
  // Three triplet quarters from the last quarter of the bar on.
  const ReadBack back = score_of(":4/4: C2. {CDE}2 R2 |");
  for (const auto& note : back.notes) EXPECT_EQ(note[kTuplet], "-") << note[kOnset];
  EXPECT_EQ(column(back, kDuration),
            (std::vector<std::string>{"144", "32", "16", "16", "32", "96"}));
}

TEST(MusicXmlScore, BeamsJoinTheShortNotesOfABeat) {
  // Eighths in pairs by the quarter; a quarter, a rest and a lone eighth
  // have none; a triplet and four sixteenths fill their beats; a chord
  // carries its beam on its first tone.
  const ReadBack back = score_of(":4/4: L8 C D E F G4 R8 A | {CDE}4 L16 C D E F R4 (CE)8 D8 |");
  EXPECT_EQ(column(back, kBeam),
            (std::vector<std::string>{"begin", "end", "begin", "end", "-", "-", "-", "begin",
                                      "continue", "end", "begin", "continue", "continue", "end",
                                      "-", "begin", "-", "end"}));
  // In 6/8 the beat is a dotted quarter.
  EXPECT_EQ(column(score_of(":6/8: L8 C D E F G A |"), kBeam),
            (std::vector<std::string>{"begin", "continue", "end", "begin", "continue", "end"}));
}

TEST(MusicXmlScore, AccidentalsAreThoseTheKeyAndTheBarAskFor) {
  // G major: F is sharp by the key. F= needs a natural; the F after it is
  // sharp again, which after the natural needs its sharp; C+ needs a sharp.
  // The next bar starts from the key again; D+ holds for the bar. Then B
  // flat major: B= needs a natural, E is flat by the key.
  const ReadBack back = score_of(":1: L4 F F= F C+ | F C D+ D | :-2: B E B= E |");
  EXPECT_EQ(column(back, kPitch), (std::vector<std::string>{"66", "65", "66", "61", "66", "60",
                                                            "63", "63", "70", "63", "71", "63"}));
  EXPECT_EQ(column(back, kAccidental),
            (std::vector<std::string>{"-", "natural", "sharp", "sharp", "-", "-", "sharp", "-", "-",
                                      "-", "natural", "-"}));
}

TEST(MusicXmlScore, PitchIsSpelledAsTheListingSpellsIt) {
  // Before any key signature the listing uses flat names (Db), after a
  // sharp one sharp names (C#), both for note 61.
  const std::string flat = musicxml_of("L4 K61 C").document;
  EXPECT_NE(flat.find("<step>D</step><alter>-1</alter><octave>4</octave>"), std::string::npos);
  EXPECT_NE(flat.find("<accidental>flat</accidental>"), std::string::npos);
  const std::string sharp = musicxml_of(":3: L4 K61 C").document;
  EXPECT_NE(sharp.find("<step>C</step><alter>1</alter><octave>4</octave>"), std::string::npos);
  EXPECT_EQ(sharp.find("<accidental>"), std::string::npos);  // C# is in A major
}

TEST(MusicXmlScore, SettingsBecomeAttributesAndDirections) {
  const std::string score =
      musicxml_of("\"a < b & \x01 c\n\" T104 :6/8: :-3: L8 C D E F G A | T72 :2: :2/4: C D E F |")
          .document;
  EXPECT_NE(score.find("<words>a &lt; b &amp;   c</words>"), std::string::npos) << score;
  EXPECT_NE(score.find("<per-minute>104</per-minute>"), std::string::npos);
  EXPECT_NE(score.find("<sound tempo=\"104\"/>"), std::string::npos);
  EXPECT_NE(score.find("<sound tempo=\"72\"/>"), std::string::npos);
  // The first bar's attributes hold the settings made before its first note.
  EXPECT_NE(score.find("<key><fifths>-3</fifths></key>\n        "
                       "<time><beats>6</beats><beat-type>8</beat-type></time>"),
            std::string::npos);
  EXPECT_NE(score.find("<key><fifths>2</fifths></key>\n        "
                       "<time><beats>2</beats><beat-type>4</beat-type></time>"),
            std::string::npos);
  EXPECT_EQ(score.find("<fifths>0</fifths>"), std::string::npos);
}

TEST(MusicXmlScore, TextThatIsNotUtf8IsReadAsLatin1) {
  const std::string score = musicxml_of("\"caf\xe9 \xc3\xa9\" C").document;
  EXPECT_NE(score.find("<words>caf\xc3\xa9 \xc3\xa9</words>"), std::string::npos);
}

TEST(MusicXmlScore, TheClefFollowsTheRange) {
  EXPECT_NE(musicxml_of("O4 C E G").document.find("<sign>G</sign>"), std::string::npos);
  EXPECT_NE(musicxml_of("O2 C E G >C").document.find("<sign>F</sign>"), std::string::npos);
}

TEST(MusicXmlScore, VelocityAndGateArePlayback) {
  // V15 at the start: velocity 120, dynamics 120 / 90 = 133.33 percent.
  // Gate 4 of an eighth (24 ticks): sounds 12, release -12. A tied length
  // sounds nine eighths of itself: 27 ticks, release 3.
  const std::string score = musicxml_of("V15 Q4 C C8^ C").document;
  EXPECT_NE(score.find("<note dynamics=\"133.33\" release=\"-12\">"), std::string::npos) << score;
  EXPECT_NE(score.find("release=\"3\">"), std::string::npos);
}

TEST(MusicXmlScore, WhatAScoreCannotShowIsReported) {
  // Octave 10 lies above the notes a MIDI file plays: left out of both,
  // with the MIDI file's warning, once for each number.
  const auto written = musicxml_of(":5/3: O10 C D C");
  EXPECT_NE(written.warnings.find("TIME 5/3 left out"), std::string::npos) << written.warnings;
  const std::string c =
      "MusicXML: note 132 in bar 1 is above 127, left out (and every later "
      "one of that number)";
  EXPECT_NE(written.warnings.find(c), std::string::npos) << written.warnings;
  EXPECT_EQ(written.warnings.find(c), written.warnings.rfind(c));
  EXPECT_NE(written.warnings.find("note 134 in bar 1 is above 127"), std::string::npos);
}

// A bar of several hundred chord tones outgrows the bar the writer holds
// back; it is written as it comes and stays a valid score.
TEST(MusicXmlScore, ABarTooLargeToHoldIsWrittenAsItComes) {
  std::string source = ":4/4: ";
  for (int chord = 0; chord < 16; ++chord) {
    source += "(";
    for (int tone = 0; tone < 100; ++tone) source += "CEG"[tone % 3];
    source += ")16 ";
  }
  source += "| C1 |";
  TempDir dir("nuvor-musicxml");
  const auto file = dir.write("big.musicxml", musicxml_of(source).document);
  if (std::filesystem::exists(nuvor::testing::musicxml_schema_dir() / "musicxml.xsd")) {
    EXPECT_EQ(nuvor::testing::schema_problems(file), "");
  }
  const ReadBack back = read_musicxml(file);
  EXPECT_EQ(back.measures, (std::vector<std::string>{"1 no 192", "2 no 192"}));
  EXPECT_EQ(back.sounds, nuvor::testing::listing_sounds(source, 192));
}

}  // namespace
