// nvs2mid with a part of several voices on one staff: the MIDI track holds
// every voice's notes at their own times on the part's channel, the score
// writes them as voices of one staff that MuseScore plays and LilyPond
// engraves, and voices that do not fit together are mistakes of the piece.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/midi_events.hpp"
#include "support/musescore.hpp"
#include "support/musicxml_read.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

// Times are MIDI ticks, 48 to the quarter note as nvs2mid writes them; a
// note sounds seven eighths of its length (the gate the notation starts
// with) at velocity 64.
struct Tone {
  std::int64_t start;
  std::int64_t length;
  // MIDI note number: the C of octave 4 is 60, that of O3 is 48 and that of O5 is 72.
  int pitch;
};

// Turns written tones into the notes a MIDI file should hold. Sorting matters because the expected
// and the played notes are compared as whole vectors, while the tones come voice by voice and not
// by time.
std::vector<HeardNote> heard(std::vector<Tone> tones) {
  std::vector<HeardNote> notes;
  for (const Tone& tone : tones) {
    // The second value is the tick where the note ends, not its length: a tone at 24 with length
    // 24 becomes 24 to 45. Multiplying before dividing keeps the integer result exact for lengths
    // divisible by 8, so a triplet's 32 gives 28.
    notes.push_back({tone.start, tone.start + tone.length * 7 / 8, tone.pitch, 64});
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

// Tones one after another from `start`, each (pitch, length); pitch 0 a rest.
std::vector<Tone> in_turn(std::int64_t start, std::vector<std::pair<int, std::int64_t>> line) {
  std::vector<Tone> tones;
  for (const auto& [pitch, length] : line) {
    // A rest adds no tone but still moves `start` on, so {0, 48}, {76, 48} yields a single tone,
    // 76 at tick 48.
    if (pitch != 0) tones.push_back({start, length, pitch});
    start += length;
  }
  return tones;
}

// Puts the voices one behind the other with their times unchanged, so notes of different voices
// may overlap or start together. The result is not in time order; heard() sorts it.
std::vector<Tone> joined(std::vector<std::vector<Tone>> voices) {
  std::vector<Tone> all;
  for (const auto& voice : voices) all.insert(all.end(), voice.begin(), voice.end());
  return all;
}

// One row of the table that the parameterized tests run through: the sources to write, the piece
// file that combines them, and the tones the track should then hold.
struct VoicedPiece {
  // Becomes the last piece of the test's name, so it must be unique and hold only letters, digits
  // and underscores, as GoogleTest demands.
  const char* name;
  // One source for each voice, since a test below takes more than two files to mean that the score
  // has a third voice.
  std::vector<std::pair<const char*, const char*>> files;  // name, text
  // Text of song.piece. Tests also search it for "channel=3" and "form=" to decide what to expect,
  // so a row using another channel needs a change there too.
  const char* piece;
  std::vector<Tone> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VoicedPiece. Without it a failing test would show the row as raw bytes.
void PrintTo(const VoicedPiece& piece, std::ostream* os) {
  *os << piece.name;
}

// The voices of a row must be equally long. In the first, eight eighths of 24 ticks and a whole
// note of 192 make 384, as do 192 + 96 + a rest of 96 in the bass. The triplet {A B > C}2 shares
// 96 ticks, 32 to each note. in_turn() places tones one after another, so the chords are spelled
// as three parallel lines: 60 62, 64 65 and 67 69. In the last row section A is bar 1 alone, so "A
// A" sounds G twice and never reaches the bass's C.
const VoicedPiece kVoicedPieces[] = {
    {"whole_notes_against_eighths_with_rests",
     {{"tune.NVS", "L8 C D E F G A B > C < | L1 C |\n"}, {"bass.NVS", "O3 L1 C | L2 G R |\n"}},
     "piece Duet\npart tune name=Piano channel=3\nvoice bass\n",
     joined({in_turn(0, {{60, 24},
                         {62, 24},
                         {64, 24},
                         {65, 24},
                         {67, 24},
                         {69, 24},
                         {71, 24},
                         {72, 24},
                         {60, 192}}),
             in_turn(0, {{48, 192}, {55, 96}, {0, 96}})})},
    {"three_voices_one_with_a_triplet",
     {{"top.NVS", "O5 L4 C D E F |\n"},
      {"middle.NVS", "O4 L2 G {A B > C}2 |\n"},
      {"low.NVS", "O3 C4. D8 E2 |\n"}},
     "part top name=Organ instrument=20\nvoice middle\nvoice low\n",
     joined({in_turn(0, {{72, 48}, {74, 48}, {76, 48}, {77, 48}}),
             in_turn(0, {{67, 96}, {69, 32}, {71, 32}, {72, 32}}),
             in_turn(0, {{48, 72}, {50, 24}, {52, 96}})})},
    {"a_chord_in_one_voice_a_rest_first_in_the_other",
     {{"chords.NVS", "L2 (C E G) (D F A) |\n"}, {"line.NVS", "O5 L4 R E D C |\n"}},
     "part chords\nvoice line\n",
     joined({in_turn(0, {{60, 96}, {62, 96}}), in_turn(0, {{64, 96}, {65, 96}}),
             in_turn(0, {{67, 96}, {69, 96}}),
             in_turn(0, {{0, 48}, {76, 48}, {74, 48}, {72, 48}})})},
    {"a_voice_playing_a_section_twice",
     {{"tune.NVS", "L2 C D | E F |\n"}, {"bass.NVS", "O3 L1 G | C |\n"}},
     "section A bars 1\npart tune\nvoice bass form=\"A A\"\n",
     joined({in_turn(0, {{60, 96}, {62, 96}, {64, 96}, {65, 96}}),
             in_turn(0, {{55, 192}, {55, 192}})})},
};

class Nvs2midVoices : public ::testing::TestWithParam<VoicedPiece> {};

TEST_P(Nvs2midVoices, TheTrackHoldsEveryVoiceAtItsTimesOnThePartsChannel) {
  const VoicedPiece& piece = GetParam();
  TempDir dir("nvs2mid-voices");
  for (const auto& [name, text] : piece.files) dir.write(name, text);
  dir.write("song.piece", piece.piece);
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "song.mid", "song.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Voices join their part and are not counted as parts, even with three sources.
  EXPECT_NE(run.err.find(", 1 part, "), std::string::npos) << run.err;
  const MidiCsv csv = read_midi(dir / "song.mid");
  ASSERT_EQ(csv.exit_code, 0) << csv.errors;
  EXPECT_EQ(performance_from_midi(csv).notes, heard(piece.expected));
  // One track for the tempos, one for the part: every note on its channel.
  const bool named_channel = std::string_view(piece.piece).find("channel=3") != std::string::npos;
  // The piece file counts channels from 1 and the CSV from 0, so channel=3 reads as "2", and a
  // part without a channel gets the first, "0".
  const std::string channel = named_channel ? "2" : "0";
  int notes = 0;
  for (const std::string& line : csv.lines) {
    const std::vector<std::string> fields = split_fields(line);
    // A CSV record is track, time, type, channel and so on. The size check comes first because
    // shorter records have no fields[3] to read.
    if (fields.size() < 4 || (fields[2] != "Note_on_c" && fields[2] != "Note_off_c")) continue;
    ++notes;
    EXPECT_EQ(fields[0], "2") << line;
    EXPECT_EQ(fields[3], channel) << line;
  }
  // Without this the test would also pass if the loop met no note events and so checked nothing.
  EXPECT_GT(notes, 0);
}

// Each voice compiled as a piece of its own: the voices' track is their notes together.
TEST_P(Nvs2midVoices, TheTrackHoldsTheNotesOfTheVoicesOnTheirOwn) {
  const VoicedPiece& piece = GetParam();
  // Such a voice sounds different from its source: with form="A A" the bass plays G twice, while
  // on its own it would play G and then C.
  if (std::string_view(piece.piece).find("form=") != std::string_view::npos) {
    GTEST_SKIP() << "the voice plays a form of its source";
  }
  TempDir dir("nvs2mid-voices");
  std::vector<HeardNote> alone;
  for (const auto& [name, text] : piece.files) {
    dir.write(name, text);
    // Overwritten on each pass, as is alone.mid, so the notes must be read and collected before
    // the next source is compiled.
    dir.write("alone.piece", std::string("part ") + name + "\n");
    ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "alone.mid", "alone.piece"}).exit_code,
              0);
    const Performance played = performance_from_midi(read_midi(dir / "alone.mid"));
    alone.insert(alone.end(), played.notes.begin(), played.notes.end());
  }
  // The notes were appended source by source; they need one common order before the comparison
  // with the combined track.
  std::sort(alone.begin(), alone.end());
  dir.write("song.piece", piece.piece);
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "song.mid", "song.piece"}).exit_code, 0);
  EXPECT_EQ(performance_from_midi(read_midi(dir / "song.mid")).notes, alone);
}

TEST_P(Nvs2midVoices, TheScoreHasTheVoicesOnOneStaffAndMuseScorePlaysThem) {
  const VoicedPiece& piece = GetParam();
  TempDir dir("nvs2mid-voices");
  for (const auto& [name, text] : piece.files) dir.write(name, text);
  dir.write("song.piece", piece.piece);
  const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY,
                                       {"-o", "song.mid", "-o", "song.musicxml", "song.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The schema is checked only where it is installed; the checks on the text below run either way.
  if (std::filesystem::exists(musicxml_schema_dir() / "musicxml.xsd")) {
    EXPECT_EQ(schema_problems(dir / "song.musicxml"), "");
  }
  const std::string score = *read_file(dir / "song.musicxml");
  // A second part here would mean that a voice had been given a staff of its own.
  EXPECT_EQ(score.find("<part id=\"P2\""), std::string::npos);
  EXPECT_NE(score.find("<voice>2</voice>"), std::string::npos);
  // MusicXML writes the voices of a measure one after another; backup moves the time back so that
  // the next voice starts where the last one did.
  EXPECT_NE(score.find("<backup>"), std::string::npos);
  // Voices sharing a staff are told apart by stem direction, so both directions must occur.
  EXPECT_NE(score.find("<stem>up</stem>"), std::string::npos);
  EXPECT_NE(score.find("<stem>down</stem>"), std::string::npos);
  if (piece.files.size() > 2) {
    EXPECT_NE(score.find("<voice>3</voice>"), std::string::npos);
  }

  // Skips when MuseScore gives no MIDI file, with the reason in `why`. The checks above have run
  // by then, and a failure among them still fails the test.
  if (std::string why; !musescore_midi(dir / "song.musicxml", dir / "score.mid", why)) {
    GTEST_SKIP() << why;
  }
  // Compares what onsets() takes from the two files, not the full notes with their ends and
  // velocities as the tests above do.
  EXPECT_EQ(onsets(read_midi(dir / "score.mid")), onsets(read_midi(dir / "song.mid")));
}

// Runs each TEST_P of the suite once for each row, named after the row instead of its index.
INSTANTIATE_TEST_SUITE_P(Pieces, Nvs2midVoices, ::testing::ValuesIn(kVoicedPieces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Nvs2midVoicesScore, LilyPondReadsTheVoicesOfTheStaff) {
  // Only the converter that comes with LilyPond is run, from this fixed path; elsewhere the test
  // is skipped.
  if (!std::filesystem::exists("/usr/bin/musicxml2ly")) GTEST_SKIP() << "no LilyPond";
  TempDir dir("nvs2mid-voices");
  dir.write("tune.NVS", "L8 C D E F G A B > C < | L1 C |\n");
  dir.write("bass.NVS", "O3 L1 C | L2 G R |\n");
  dir.write("song.piece", "part tune name=Piano\nvoice bass\n");
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "song.musicxml", "song.piece"}).exit_code,
            0);
  ProcessOptions options;
  options.args = {"-o", (dir / "song.ly").string(), (dir / "song.musicxml").string()};
  options.timeout = std::chrono::seconds(60);
  const ProcessResult converted = run_process("/usr/bin/musicxml2ly", options);
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  const std::string ly = *read_file(dir / "song.ly");
  // \voiceOne and \voiceTwo are LilyPond's commands for the upper and lower voice of a staff;
  // finding both shows that the converter kept two voices.
  EXPECT_NE(ly.find("\\voiceOne"), std::string::npos) << ly;
  EXPECT_NE(ly.find("\\voiceTwo"), std::string::npos) << ly;
}

// The roll draws a part's voices in its colour, voice 2 outlined; the
// events say each voice.
TEST(Nvs2midVoicesOutputs, TheRollAndTheEventsTellTheVoicesApart) {
  TempDir dir("nvs2mid-voices");
  dir.write("tune.NVS", "L2 C D |\n");
  dir.write("bass.NVS", "O3 L1 C |\n");
  dir.write("flute.NVS", "O5 L1 C |\n");
  dir.write("song.piece", "part tune name=Piano\nvoice bass\npart flute\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "song.svg", "-o", "song.json", "song.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string roll = *read_file(dir / "song.svg");
  // Entries 1 and 2 are the piano's voices, entry 3 the flute: the voices share a colour.
  const auto fill = [&](const std::string& entry) {
    const std::size_t at = roll.find("." + entry + "{fill:");
    return at == std::string::npos ? std::string() : roll.substr(at + entry.size() + 7, 7);
  };
  EXPECT_EQ(fill("p1"), fill("p2"));
  // Also guards the check before it: if no rule were found, p1 and p2 would agree as empty
  // strings, but p3 would be empty too and fail here.
  EXPECT_NE(fill("p1"), fill("p3"));
  EXPECT_NE(roll.find(">Piano, voice 1 (Acoustic Grand Piano)</text>"), std::string::npos);
  EXPECT_NE(roll.find(">Piano, voice 2 (Acoustic Grand Piano), outlined</text>"),
            std::string::npos);
  // The number after p counts entries over the whole piece, the one after v counts voices within
  // the part; here both are 2.
  EXPECT_NE(roll.find("<rect class=\"note p2 v2\""), std::string::npos);
  EXPECT_NE(roll.find("data-note=\"48\""), std::string::npos);

  const std::string events = *read_file(dir / "song.json");
  EXPECT_NE(events.find("\"voices\":[{\"voice\":1,\"source\":\"tune.NVS\"},{\"voice\":2,"
                        "\"source\":\"bass.NVS\"}]"),
            std::string::npos)
      << events;
  // The bass keeps part number 1, its own source and voice 2. These are plain text searches, so
  // the order of the keys counts, and the comma after 48 keeps a longer number from matching.
  EXPECT_NE(events.find("\"part\":1,\"source\":\"bass.NVS\",\"voice\":2,\"note\":48,"),
            std::string::npos)
      << events;
  EXPECT_NE(events.find("\"part\":1,\"source\":\"tune.NVS\",\"voice\":1,\"note\":60,"),
            std::string::npos);
  // A part of one voice says none.
  EXPECT_NE(events.find("\"part\":2,\"source\":\"flute.NVS\",\"note\":72,"), std::string::npos);
}

// A warning about a voice's note names the voice's source at the note's place.
TEST(Nvs2midVoicesOutputs, AWarningNamesTheVoicesOwnSource) {
  TempDir dir("nvs2mid-voices");
  dir.write("low.NVS", "O2 L1 C |\n");
  dir.write("high.NVS", "O8 L1 C |\n");  // note 108, moved to 148 by the part's transposition
  dir.write("song.piece", "part low transpose=40\nvoice high\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "song.mid", "song.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Column 7 is the C in "O8 L1 C |". The leading newline makes sure that the message begins its
  // line with the voice's source, with nothing before it.
  EXPECT_NE(run.err.find("\nhigh.NVS:1:7: warning: MIDI: note 148 in bar 1 is above 127"),
            std::string::npos)
      << run.err;
  // The first voice's C2 (36) sounds as 76.
  EXPECT_EQ(performance_from_midi(read_midi(dir / "song.mid")).notes, heard({{0, 192, 76}}));
}

// The bar check reads every voice in its own source.
TEST(Nvs2midVoicesOutputs, TheBarCheckReadsEveryVoice) {
  TempDir dir("nvs2mid-voices");
  dir.write("tune.NVS", ":4/4: L4 C D E F | G A B C | D E F G |\n");
  // Bar 2 holds five quarters and bar 3 three: as long in all as the tune.
  dir.write("bass.NVS", ":4/4: O3 L4 C D E F | G A B C D | E F G |\n");
  dir.write("song.piece", "part tune name=Piano\nvoice bass\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"--check", "-o", "song.mid", "song.piece"});
  // With --check, bars of the wrong length give exit code 4, unlike the mistakes of a piece, which
  // give 2.
  EXPECT_EQ(run.exit_code, 4) << run.err;
  // The heading names the part by its first source, while each warning names the voice's. Columns
  // 33 and 41 are the bar lines that close bars 2 and 3.
  EXPECT_NE(run.err.find("part 1, Piano (tune.NVS):\nbass.NVS:1:33: warning: bar 2 holds 5 "
                         "quarters; 4/4 needs 4\nbass.NVS:1:41: warning: bar 3 holds 3 quarters; "
                         "4/4 needs 4\n"),
            std::string::npos)
      << run.err;
  // The heading's "(tune.NVS):" does not match this search, so only a warning about the tune
  // itself would fail it.
  EXPECT_EQ(run.err.find("tune.NVS:1:"), std::string::npos) << run.err;
}

// Bars chosen on the command line are the first voice's: every voice starts there.
TEST(Nvs2midVoicesOutputs, BarsChosenOnTheCommandLineCutEveryVoice) {
  TempDir dir("nvs2mid-voices");
  dir.write("tune.NVS", "L2 C D | E F |\n");
  dir.write("bass.NVS", "O3 L1 G | C |\n");
  dir.write("song.piece", "part tune\nvoice bass\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"--from-bar", "2", "-o", "song.mid", "song.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Bar 2 starts at tick 0 in both voices: E and F (64, 65) last 96 ticks each over the bass's C
  // (48) of 192. The G of bar 1 is gone.
  EXPECT_EQ(performance_from_midi(read_midi(dir / "song.mid")).notes,
            heard({{0, 96, 64}, {96, 96, 65}, {0, 192, 48}}));
}

TEST(Nvs2midVoicesMistakes, AreReportedWithTheirLineAndWriteNothing) {
  TempDir dir("nvs2mid-voices");
  // The sources lie one folder down so that outside.NVS can exist and still be out of bounds for
  // the piece file.
  std::filesystem::create_directory(dir / "songs");
  dir.write("songs/tune.NVS", "L4 C D E F | G A B > C |\n");
  dir.write("songs/short.NVS", "L4 C D E F | G2 |\n");
  // Bar 2 holds 96 + 24 + 24 + 12 = 156 ticks, which is no whole number of 48-tick beats, so the
  // message gives ticks. The 96 ticks of short.NVS come out as 2 beats.
  dir.write("songs/ticks.NVS", "L4 C D E F | G2 L8 A B L16 C |\n");
  // Two full bars like the tune, so the drum case can't fail over a difference in length.
  dir.write("songs/drums.NVS", "O2 L4 C D C D | C D C D |\n");
  dir.write("outside.NVS", "L1 C | C |\n");
  const std::pair<const char*, const char*> cases[] = {
      {"part tune name=Piano\nvoice short\n",
       "song.piece:1: the voices of part \"Piano\" differ in length: voice 1 holds 2 bars, voice "
       "2 holds 1 bar and 2 beats\n"},
      {"part tune\nvoice tune\nvoice ticks\n",
       "song.piece:1: the voices of part \"tune\" differ in length: voice 1 holds 2 bars, voice 2 "
       "holds 2 bars, voice 3 holds 1 bar and 156 ticks\n"},
      {"part tune\nvoice tune\nvoice tune\nvoice tune\nvoice tune\n",
       "song.piece:5: a part holds at most 4 voices, its own source the first (part on line 1)\n"},
      {"part drums drums\nvoice tune\n",
       "song.piece:2: a drum part takes no voices: its drums share one source\n"},
      {"voice tune\npart tune\n",
       "song.piece:1: a voice line follows the part whose staff it joins\n"},
      {"part tune\nvoice bass\n", "song.piece:2: can't find the source bass.NVS\n"},
      {"part tune\nvoice tune pan=3\n",
       "song.piece:2: a voice takes only its own form=\"...\", not \"pan\"\n"},
      {"part tune\nvoice tune form=\"A\"\n",
       "song.piece:2: the form names \"A\", which no section line defines\n"},
      {"part tune\nvoice ../outside.NVS\n",
       "song.piece:2: the source ../outside.NVS lies outside the piece file's folder"},
      // A section's own source is read as a part's is, and from the same places.
      {"section A ../outside.NVS\nform A\npart tune\n",
       "song.piece:1: the source ../outside.NVS lies outside the piece file's folder"},
  };
  for (const auto& [text, error] : cases) {
    dir.write("songs/song.piece", text);
    // Runs inside songs, so messages name the piece file without a folder and "../outside.NVS"
    // leads out of it.
    const ProcessResult run = run_in_dir(dir / "songs", NVS2MID_BINARY,
                                         {"-o", "song.mid", "-o", "song.musicxml", "song.piece"});
    EXPECT_EQ(run.exit_code, 2) << text;
    // Only the beginning is compared: the message must come first in the error output, but more
    // may follow, as in the cases whose text stops before the end of the line.
    EXPECT_TRUE(run.err.starts_with(error)) << text << run.err;
    // All cases share one folder, so an output written by one case would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(dir / "songs/song.mid")) << text;
    EXPECT_FALSE(std::filesystem::exists(dir / "songs/song.musicxml")) << text;
  }
}

}  // namespace
}  // namespace nuvor::testing

#endif
