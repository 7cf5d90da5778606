// What a notation program plays and shows from the score beyond the notes
// themselves: tempo marks where the tempo changes, only the notes the MIDI
// file sounds, slurs for notes that run into the next, dynamics marks, the
// clef from the range, instruments and drums.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/musicxml/clef.hpp"
#include "formats/musicxml/musicxml_writer.hpp"
#include "support/musicxml_read.hpp"
#include "support/musicxml_text.hpp"
#include "support/run_process.hpp"

namespace {

using nuvor::MusicXmlSettings;
using nuvor::testing::musicxml_of;
using nuvor::testing::read_musicxml;
using nuvor::testing::ReadBack;
using nuvor::testing::TempDir;

// The text of each measure of the document, in order.
std::vector<std::string> measures_of(const std::string& document) {
  std::vector<std::string> measures;
  std::size_t at = document.find("<measure ");
  while (at != std::string::npos) {
    const std::size_t end = document.find("</measure>", at);
    measures.push_back(document.substr(at, end - at));
    at = document.find("<measure ", end);
  }
  return measures;
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

ReadBack read_back(const std::string& document) {
  TempDir dir("nuvor-musicxml-playback");
  const auto file = dir.write("piece.musicxml", document);
  if (std::filesystem::exists(nuvor::testing::musicxml_schema_dir() / "musicxml.xsd")) {
    EXPECT_EQ(nuvor::testing::schema_problems(file), "");
  }
  ReadBack back = read_musicxml(file);
  EXPECT_EQ(back.errors, "");
  return back;
}

struct TempoCase {
  const char* name;
  const char* source;
  int measure;  // the measure (from 0) that carries the mark of 60
};

class TempoMarks : public ::testing::TestWithParam<TempoCase> {};

// A tempo change stands before the next note: one at the end of a bar,
// short or full, opens the next bar, where a player hears it.
TEST_P(TempoMarks, StandBeforeTheNextNote) {
  const std::vector<std::string> measures = measures_of(musicxml_of(GetParam().source).document);
  for (std::size_t i = 0; i < measures.size(); ++i) {
    EXPECT_EQ(count_of(measures[i], "<sound tempo=\"60\"/>"),
              static_cast<int>(i) == GetParam().measure ? 1 : 0)
        << "measure " << i << "\n"
        << measures[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    MusicXml, TempoMarks,
    ::testing::Values(TempoCase{"short_bar", "T120 C4 C4 C4 C4 | C4 C8 T60 | C4 C4 C4 C4 |", 2},
                      TempoCase{"full_bar", "T120 C4 C4 C4 C4 T60 | C4 C4 C4 C4 |", 1},
                      TempoCase{"within_a_bar", "T120 C4 C4 T60 C4 C4 | C4 C4 C4 C4 |", 0},
                      TempoCase{"before_a_rest", "T120 C4 C4 C4 C4 | T60 R4 C4 C2 |", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TempoMarks, ATempoAfterTheLastNoteAndOneTooSlowAreLeftOut) {
  const auto written = musicxml_of("T120 C4 C4 C4 C4 | T3 C1 | T60");
  EXPECT_EQ(count_of(written.document, "<sound tempo="), 1);  // the 120
  EXPECT_NE(written.warnings.find("TEMPO 3 left out"), std::string::npos) << written.warnings;
}

// The MIDI file leaves out notes of gate or velocity 0 and note numbers
// above 127: so does the score, with a rest where nothing else sounds.
TEST(SilentNotes, AreLeftOutAsTheMidiFileLeavesThemOut) {
  struct Case {
    const char* source;
    std::vector<int> pitches;  // of the notes written, in order
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {"Q0 C4 Q7 D4 R2 |", {62}, {"rest", "note", "rest"}},
      {"@V0 C4 @V64 D4 R2 |", {62}, {"rest", "note", "rest"}},
      {"O9 G4 A4 B4 R4 |", {127}, {"note", "rest", "rest", "rest"}},
      {"@V0 (C E)4 @V64 (C E)4 R2 |", {60, 64}, {"rest", "note", "note", "rest"}},
  };
  for (const Case& c : cases) {
    const auto written = musicxml_of(c.source);
    const ReadBack back = read_back(written.document);
    std::vector<int> pitches;
    for (const auto& sound : back.sounds) pitches.push_back(sound.pitch);
    EXPECT_EQ(pitches, c.pitches) << c.source;
    std::vector<std::string> kinds;
    for (const auto& note : back.notes) kinds.push_back(note[0]);
    EXPECT_EQ(kinds, c.kinds) << c.source;
    EXPECT_EQ(back.measures, (std::vector<std::string>{"1 no 192"})) << c.source;
  }
  // As the MIDI file warns: once for each number.
  const auto high = musicxml_of("O9 G4 A4 A4 B4 |");
  EXPECT_EQ(high.warnings,
            "MusicXML: note 129 in bar 1 is above 127, left out (and every later one of that "
            "number)\r\n"
            "MusicXML: note 131 in bar 1 is above 127, left out (and every later one of that "
            "number)\r\n");
}

// `^` makes a note sound into the next one: a slur from it to that note. A
// rest after it takes the slur back.
TEST(Slurs, JoinANoteThatRunsIntoTheNext) {
  struct Case {
    const char* source;
    int starts;
    int bar_of_stop;  // -1: none
  };
  const Case cases[] = {
      {"C4^ D4 E4 R4 |", 1, 0}, {"C2 D2^ | E2 R2 |", 1, 1}, {"C4^ R4 D2 |", 0, -1},
      {"C1^ | R1 |", 0, -1},    {"C4^ D4^ E4 R4 |", 2, 0},
  };
  for (const Case& c : cases) {
    const std::string document = musicxml_of(c.source).document;
    read_back(document);  // valid against the schema
    EXPECT_EQ(count_of(document, "<slur type=\"start\""), c.starts) << c.source;
    EXPECT_EQ(count_of(document, "<slur type=\"stop\""), c.starts) << c.source;
    const std::vector<std::string> measures = measures_of(document);
    for (std::size_t i = 0; i < measures.size(); ++i) {
      if (static_cast<int>(i) == c.bar_of_stop) {
        EXPECT_NE(measures[i].find("<slur type=\"stop\""), std::string::npos) << c.source;
      }
    }
  }
}

TEST(Dynamics, TheMarkNearestTheVelocity) {
  struct Case {
    int velocity;
    std::string_view mark;
  };
  // Each mark's velocity, and the points halfway between (to the louder).
  const Case cases[] = {{1, "pp"},  {33, "pp"}, {40, "pp"}, {41, "p"},   {49, "p"},   {56, "p"},
                        {57, "mp"}, {64, "mp"}, {71, "mp"}, {72, "mf"},  {80, "mf"},  {87, "mf"},
                        {88, "f"},  {96, "f"},  {103, "f"}, {104, "ff"}, {112, "ff"}, {127, "ff"}};
  for (const Case& c : cases) EXPECT_EQ(nuvor::dynamics_mark(c.velocity), c.mark) << c.velocity;
}

TEST(Dynamics, AMarkWhereTheVelocityReachesAnotherStep) {
  // V4 is 32 (pp), V5 40 (still pp), V15 120 (ff); rests change nothing.
  const std::string document = musicxml_of("V4 C4 D4 V5 E4 R4 | V15 F4 G4 R2 |").document;
  read_back(document);
  EXPECT_EQ(count_of(document, "<dynamics>"), 2);
  const std::size_t pp = document.find("<dynamics><pp/></dynamics>");
  const std::size_t ff = document.find("<dynamics><ff/></dynamics>");
  ASSERT_NE(pp, std::string::npos);
  ASSERT_NE(ff, std::string::npos);
  EXPECT_LT(pp, ff);
  // The note keeps its exact velocity: 120 is 133.33 percent of 90.
  EXPECT_NE(document.find("<note dynamics=\"133.33\""), std::string::npos);
}

TEST(Clef, FollowsTheRange) {
  struct Case {
    int lowest;
    int highest;
    bool drums;
    char sign;
    int octave_change;
  };
  const Case cases[] = {
      {60, 72, false, 'G', 0},   {59, 60, false, 'F', 0},  {40, 55, false, 'F', 0},
      {72, 96, false, 'G', 1},   {84, 84, false, 'G', 1},  {83, 84, false, 'G', 0},
      {108, 127, false, 'G', 2}, {24, 40, false, 'F', -1}, {36, 36, false, 'F', 0},
      {12, 30, false, 'F', -2},  {1, 0, false, 'G', 0},    {35, 81, true, 'P', 0},
  };
  for (const Case& c : cases) {
    const nuvor::musicxml::Clef clef =
        nuvor::musicxml::clef_for_range(c.lowest, c.highest, c.drums);
    EXPECT_EQ(clef.sign, c.sign) << c.lowest << " to " << c.highest;
    EXPECT_EQ(clef.octave_change, c.octave_change) << c.lowest << " to " << c.highest;
  }
  // Octave 9 reads two octaves down, in the treble clef.
  EXPECT_NE(
      musicxml_of("O9 C D E F G")
          .document.find("<sign>G</sign><line>2</line><clef-octave-change>2</clef-octave-change>"),
      std::string::npos);
}

TEST(Instruments, ASingleSourcePlaysThePianoOnChannelOne) {
  const std::string document = musicxml_of("C D E F |").document;
  read_back(document);
  EXPECT_NE(document.find("<score-instrument id=\"P1-I1\">\n        <instrument-name>Music"),
            std::string::npos)
      << document;
  EXPECT_NE(document.find("<midi-channel>1</midi-channel>\n        <midi-program>1</midi-program>"),
            std::string::npos);
}

TEST(Instruments, ADrumPartIsAPercussionStaffOfUnpitchedDrums) {
  MusicXmlSettings settings;
  settings.instrument.name = "Drums";
  settings.instrument.channel = 9;
  settings.instrument.drums = true;
  // A bass drum (36), a snare (38) and a closed hi-hat (42), with a key
  // signature a drum staff does not show.
  const std::string source = ":-1: O2 (C F+)8 F+8 (D F+)8 F+8 (C F+)8 F+8 (D F+)8 F+8 |";
  const std::string document = musicxml_of(source, 192, settings).document;
  EXPECT_EQ(read_back(document).sounds, nuvor::testing::listing_sounds(source, 192));
  EXPECT_NE(document.find("<clef><sign>percussion</sign></clef>"), std::string::npos);
  EXPECT_EQ(document.find("<key>"), std::string::npos);
  EXPECT_EQ(document.find("<pitch>"), std::string::npos);
  EXPECT_EQ(document.find("<accidental>"), std::string::npos);
  for (const char* instrument : {"P1-I37", "P1-I39", "P1-I43"}) {
    EXPECT_NE(document.find(std::string("<score-instrument id=\"") + instrument), std::string::npos)
        << instrument;
    EXPECT_NE(document.find(std::string("<instrument id=\"") + instrument), std::string::npos)
        << instrument;
  }
  EXPECT_NE(document.find("<midi-channel>10</midi-channel>"), std::string::npos);
  EXPECT_NE(document.find("<midi-unpitched>43</midi-unpitched>"), std::string::npos);
  // The bass drum in the bottom space, the snare in the third, the hi-hat
  // above the staff with a cross.
  EXPECT_NE(document.find("<display-step>F</display-step><display-octave>4</display-octave>"),
            std::string::npos);
  EXPECT_NE(document.find("<display-step>C</display-step><display-octave>5</display-octave>"),
            std::string::npos);
  EXPECT_NE(document.find("<display-step>G</display-step><display-octave>5</display-octave>"),
            std::string::npos);
  EXPECT_EQ(count_of(document, "<notehead>x</notehead>"), 8);
}

TEST(Instruments, VolumeAndPanAsMusicXmlCountsThem) {
  EXPECT_EQ(nuvor::musicxml::volume_hundredths(127), 10000);
  EXPECT_EQ(nuvor::musicxml::volume_hundredths(0), 0);
  EXPECT_EQ(nuvor::musicxml::volume_hundredths(100), 7874);  // 100 / 127 = 78.74 percent
  EXPECT_EQ(nuvor::musicxml::pan_degrees(64), 0);
  EXPECT_EQ(nuvor::musicxml::pan_degrees(0), -90);
  EXPECT_EQ(nuvor::musicxml::pan_degrees(127), 90);
  EXPECT_EQ(nuvor::musicxml::pan_degrees(32), -45);
}

}  // namespace
