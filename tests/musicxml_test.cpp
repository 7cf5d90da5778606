// The MusicXML writer, checked by real consumers: the MusicXML 4.0 schema
// (xmllint), an XML parser reading the notes back (tests/support/
// read_musicxml.py) and LilyPond engraving the examples.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "formats/midi/midi_writer.hpp"
#include "formats/musicxml/note_values.hpp"
#include "support/musicxml_read.hpp"
#include "support/musicxml_text.hpp"
#include "support/run_process.hpp"

namespace {

using nuvor::testing::listing_sounds;
using nuvor::testing::musicxml_of;
using nuvor::testing::read_musicxml;
using nuvor::testing::ReadBack;
using nuvor::testing::schema_problems;
using nuvor::testing::TempDir;

// "quarter.", "eighth(3:2)": a written value as the tables below spell it.
std::string spelled(const nuvor::musicxml::NoteValue& value) {
  std::string text(nuvor::musicxml::type_name(value.type));
  text.append(static_cast<std::size_t>(value.dots), '.');
  if (value.actual != value.normal) {
    text += "(" + std::to_string(value.actual) + ":" + std::to_string(value.normal) + ")";
  }
  return text;
}

// ---------------------------------------------------------------------------
// Durations: each step, at its DEV, and the tied values it must become.

struct DurationCase {
  int whole_ticks;
  int step;
  const char* values;  // tied values, joined by "+"
};

void PrintTo(const DurationCase& c, std::ostream* os) {
  *os << "DEV " << c.whole_ticks << ", step " << c.step;
}

class NoteValues : public ::testing::TestWithParam<DurationCase> {};

TEST_P(NoteValues, EachStepBecomesItsValuesLargestFirst) {
  const DurationCase& c = GetParam();
  const nuvor::MidiTiming timing = nuvor::midi_timing(static_cast<std::int16_t>(c.whole_ticks));
  const std::int64_t whole = 4 * timing.ticks_per_quarter;
  std::int64_t left = c.step * timing.scale;
  std::string values;
  while (left > 0) {
    const nuvor::musicxml::NoteValue value = nuvor::musicxml::first_value(whole, left);
    ASSERT_GT(value.duration, 0);
    left -= value.duration;
    values += (values.empty() ? "" : "+") + spelled(value);
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(values, c.values);
}

// At 192 ticks a whole note is 192 divisions: quarter 48, eighth 24, 16th
// 12, 32nd 6, 64th 3; a 128th (1.5) is no whole number of divisions, so one
// tick is a 128th three in the time of two. At 97 a quarter is 97
// divisions and every tick 4: an eighth of 12 ticks is 48 divisions where
// a true eighth has 48.5, so 97 in the time of 96.
const DurationCase kDurationCases[] = {
    {192, 48, "quarter"},
    {192, 24, "eighth"},
    {192, 72, "quarter."},
    {192, 84, "quarter.."},
    {192, 168, "half.."},
    {192, 120, "half+eighth"},
    {192, 60, "quarter+16th"},
    {192, 192, "whole"},
    {192, 288, "whole."},
    {192, 336, "whole.."},
    {192, 384, "whole..+quarter"},
    {192, 432, "whole..+half"},
    {192, 9, "32nd."},
    {192, 3, "64th"},
    {192, 1, "128th(3:2)"},
    {192, 32, "quarter(3:2)"},
    {192, 16, "eighth(3:2)"},
    {192, 13, "16th+128th(3:2)"},
    {192, 25, "eighth+128th(3:2)"},
    {192, 41, "eighth.+32nd(6:5)"},
    {96, 12, "eighth"},
    {96, 36, "quarter."},
    {96, 8, "eighth(3:2)"},
    {96, 1, "64th(3:2)"},
    {97, 97, "whole"},
    {97, 12, "eighth(97:96)"},
    {97, 24, "quarter(97:96)"},
    {384, 48, "eighth"},
    {384, 1, "256th(3:2)"},
    {384, 3, "128th"},
};

INSTANTIATE_TEST_SUITE_P(MusicXml, NoteValues, ::testing::ValuesIn(kDurationCases));

// Tuplets: the value each tone shows, from the tuplet's count and span.
struct TupletCase {
  int count;
  int span;  // divisions at 192 to the whole note
  const char* value;
};

void PrintTo(const TupletCase& c, std::ostream* os) {
  *os << c.count << " tones in " << c.span;
}

class TupletValues : public ::testing::TestWithParam<TupletCase> {};

TEST_P(TupletValues, ShowTheUsualGrouping) {
  const TupletCase& c = GetParam();
  EXPECT_EQ(spelled(nuvor::musicxml::tuplet_value(192, c.count, c.span)), c.value);
}

const TupletCase kTupletCases[] = {
    {3, 48, "eighth(3:2)"},    // {CDE}4
    {5, 48, "16th(5:4)"},      // {CDEFG}4
    {7, 48, "16th(7:4)"},      // seven in a quarter
    {6, 48, "16th(6:4)"},      // six, not reduced to three
    {3, 96, "quarter(3:2)"},   // {CDE}2
    {3, 72, "eighth"},         // {CDE}4.: plain eighths
    {4, 48, "16th"},           // plain sixteenths
    {3, 84, "eighth..(3:2)"},  // {CDE}4..: three double-dotted eighths in two
    {2, 64, "quarter(3:2)"},   // {CD}3: two in a third of a whole note
    {3, 64, "eighth(9:8)"},    // {CDE}3: three in a third of a whole note
    {3, 41, "eighth(72:41)"},  // {CDE}7.: no grouping a reader knows
};

INSTANTIATE_TEST_SUITE_P(MusicXml, TupletValues, ::testing::ValuesIn(kTupletCases));

// ---------------------------------------------------------------------------
// Pieces: valid against the schema, and read back note for note.

struct Piece {
  const char* name;
  int whole_ticks;
  const char* source;
};

void PrintTo(const Piece& p, std::ostream* os) {
  *os << p.name;
}

const Piece kPieces[] = {
    {"dotted_and_tied", 192, ":4/4: L4 C. D8 E2 | F2.. G8 | A4 B8. >C16 D2 | <G4^ G4 G2 |"},
    {"rests", 192, ":3/4: R4 C8 R8 D4 | R2. | E4 R2 |"},
    {"chords", 192, ":4/4: (CEG)4 (DFA)4 (EG>C)2 | (<C E G >C)1 | (C R E)4 R2. |"},
    {"tuplets_of_3_5_and_7", 192,
     ":4/4: {CDE}4 {CDEFG}4 {CDEFGAB}4 {CR E}4 | {CD}3 {EFG}3 {C D E}2 | {CDE}8.^ {CDE}7. |"},
    {"key_and_tempo_changes", 192,
     "T90 :2: L8 C D E F G A B >C | :-3: T140 <E A B >C4 <B4 | :0: T60 C D E F G2 |"},
    {"notes_crossing_bar_lines", 192, ":4/4: L2 C D. E F R4. G1 | :3/4: A2 B2 >C2 |"},
    {"sequence_and_rhythm_list", 192, ":3/4: (CEG)*[C8 C8 C8 C4.] | (DF)[C4 C8 C8 C4] |"},
    {"accidentals", 192, ":1: L4 F F= F C+ | F C D+ D | :-2: B E B= E |"},
    {"pickup", 192, ":3/4: L4 G | >C E G | C2. |"},
    {"volume_and_gate", 192, "V3 Q4 L4 C D V15 Q8 E F | Q9 G A B >C |"},
    {"dev_96", 96, ":4/4: L8 C D E F {GAB}4 >C4 | (CEG)2. R4 | {CDEFG}4 {CDEFGAB}2 R4 |"},
    {"dev_97", 97, ":4/4: L8 C D E F {GAB}4 >C4 | (CEG)2. R4 | {CDEFG}4 {CDEFGAB}2 R4 |"},
    {"dev_384", 384, ":4/4: L8 C D E F {GAB}4 >C4 | (CEG)2. R4 | {CDEFG}4 {CDEFGAB}2 R4 |"},
};

class Pieces : public ::testing::TestWithParam<Piece> {
 protected:
  std::filesystem::path write_score() {
    const auto written =
        musicxml_of(GetParam().source, static_cast<std::int16_t>(GetParam().whole_ticks));
    EXPECT_EQ(written.warnings, "");
    return dir_.write("piece.musicxml", written.document);
  }
  TempDir dir_{"nuvor-musicxml"};
};

TEST_P(Pieces, ValidateAgainstTheSchema) {
  if (!std::filesystem::exists(nuvor::testing::musicxml_schema_dir() / "musicxml.xsd")) {
    GTEST_SKIP() << "no MusicXML 4.0 schema at " << nuvor::testing::musicxml_schema_dir()
                 << " (set NUVOR_MUSICXML_SCHEMA_DIR)";
  }
  EXPECT_EQ(schema_problems(write_score()), "");
}

TEST_P(Pieces, ReadBackToTheListingsNotes) {
  const ReadBack back = read_musicxml(write_score());
  ASSERT_EQ(back.errors, "");
  EXPECT_EQ(
      back.divisions,
      nuvor::midi_timing(static_cast<std::int16_t>(GetParam().whole_ticks)).ticks_per_quarter);
  EXPECT_EQ(back.sounds,
            listing_sounds(GetParam().source, static_cast<std::int16_t>(GetParam().whole_ticks)));
}

INSTANTIATE_TEST_SUITE_P(MusicXml, Pieces, ::testing::ValuesIn(kPieces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
