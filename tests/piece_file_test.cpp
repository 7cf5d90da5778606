// The piece file: what its lines give, and every mistake with its message.
#include "piece/piece_file.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace nuvor {
namespace {

// The sources that exist for these tests, as the piece file's folder sees them.
PieceFileResult parse(std::string_view text, std::string_view file = "songs/band.piece") {
  // Paths are compared whole, so a source is found only after the parser has joined it to the
  // folder of the piece file and added the missing extension: "tune" must arrive as
  // "songs/tune.NVS".
  static const std::set<std::string> kExisting = {"songs/tune.NVS",  "songs/bass.NVS",
                                                  "songs/drums.NVS", "songs/pad.NVS",
                                                  "/abs/solo.NVS",   "songs/my tune.NVS"};
  // The parser asks this callback whether a source exists, so the tests need no files on disk.
  return parse_piece_file(text, file,
                          [](const std::string& path) { return kExisting.contains(path); });
}

TEST(PieceFile, AMistakeAmongGoodLinesIsTheOneReported) {
  const PieceFileResult result = parse(
      "# a comment line\n"
      "\n"
      "piece \"Harbour Lights\"   # the title\n"
      "part tune instrument=\"Alto Sax\" pan=80 volume=90\n"
      "part bass.NVS name=\"Bass line\" instrument=34 transpose=-12\r\n"
      "part drums drums\n"
      "part pad.NVS instrument=electric-piece-1 channel=5\n");
  // "electric-piece-1" is not a General MIDI name.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0],
            "songs/band.piece:7: unknown instrument \"electric-piece-1\": give a General MIDI "
            "name or number (1 to 128)");
}

// A channel named further down is already reserved when earlier parts get theirs. Tune takes index
// 0, the bass passes over 1 because the pad names channel 2 four lines in, and "my tune" gets 3,
// the next one free. The drums use none of these.
TEST(PieceFile, GivesChannelsInOrderSkippingTenAndNamedOnes) {
  const PieceFileResult result = parse(
      "piece Harbour Lights\n"
      "part tune instrument=\"Alto Sax\" pan=80 volume=90\n"
      "part bass.NVS name=\"Bass line\" instrument=\"electric bass FINGER\" transpose=-12\r\n"
      "part drums drums\n"
      "part pad.NVS instrument=5 channel=2\n"
      "part \"my tune\"\n"
      "part /abs/solo\n");
  // The message is evaluated only when the assertion fails, so front() isn't called on an empty
  // error list.
  ASSERT_TRUE(result.ok()) << result.errors.front();
  const Piece& piece = result.piece;
  EXPECT_EQ(piece.name, "Harbour Lights");
  // An ASSERT, not an EXPECT: the indexing below would read past the end if parts were missing.
  ASSERT_EQ(piece.parts.size(), 6u);
  const PiecePart& tune = piece.parts[0];
  EXPECT_EQ(tune.path, "songs/tune.NVS");
  EXPECT_EQ(tune.name, "tune");
  EXPECT_EQ(tune.program, 65);  // Alto Sax is number 66
  // Channels are kept from 0 and written from 1 in the file, as programs are; line numbers stay
  // counted from 1.
  EXPECT_EQ(tune.channel, 0);
  EXPECT_EQ(tune.pan, 80);
  EXPECT_EQ(tune.volume, 90);
  EXPECT_EQ(tune.line, 2);
  const PiecePart& bass = piece.parts[1];
  EXPECT_EQ(bass.name, "Bass line");
  // The instrument name matches regardless of case, and number 34 is stored as 33.
  EXPECT_EQ(bass.program, 33);
  EXPECT_EQ(bass.transpose, -12);
  EXPECT_EQ(bass.channel, 2);  // channel 2 (index 1) is named by the pad
  // The bass line sets neither volume nor pan, so both must come from the defaults.
  EXPECT_EQ(bass.volume, kDefaultPartVolume);
  EXPECT_EQ(bass.pan, kCentrePan);
  EXPECT_TRUE(piece.parts[2].drums);
  EXPECT_EQ(piece.parts[2].channel, kDrumChannel);
  EXPECT_EQ(piece.parts[3].channel, 1);
  EXPECT_EQ(piece.parts[3].program, 4);
  EXPECT_EQ(piece.parts[4].path, "songs/my tune.NVS");
  EXPECT_EQ(piece.parts[4].channel, 3);
  // An absolute source isn't joined to the folder of the piece file; only the extension is added.
  EXPECT_EQ(piece.parts[5].path, "/abs/solo.NVS");
  // Without a name setting, a part is called after its source, with folder and extension dropped.
  EXPECT_EQ(piece.parts[5].name, "solo");
}

// Voices are stored inside the part above them and not in the list of parts, so three sources and
// a drum line give two parts. A voice copies the settings of its part and differs in its source,
// its line and, if it gives one, its form.
TEST(PieceFile, VoiceLinesJoinThePartAboveWithItsChannelAndForm) {
  const PieceFileResult result = parse(
      "section A bars 1-4\n"
      "section B bars 5-8\n"
      "form A B\n"
      "part tune name=Piano instrument=5 pan=20 transpose=-2\n"
      "voice bass            # plays the form, bars of its own source\n"
      "voice pad form=\"B B\"\n"
      "part drums drums\n");
  ASSERT_TRUE(result.ok()) << result.errors.front();
  ASSERT_EQ(result.piece.parts.size(), 2u);
  const PiecePart& piano = result.piece.parts[0];
  ASSERT_EQ(piano.voices.size(), 2u);
  EXPECT_TRUE(result.piece.parts[1].voices.empty());
  const PiecePart& bass = piano.voices[0];
  const PiecePart& pad = piano.voices[1];
  // The part's own source is voice 1, so the first voice line starts at 2.
  EXPECT_EQ(piano.voice, 1);
  EXPECT_EQ(bass.voice, 2);
  EXPECT_EQ(pad.voice, 3);
  EXPECT_EQ(bass.path, "songs/bass.NVS");
  EXPECT_EQ(bass.line, 5);
  for (const PiecePart* voice : {&bass, &pad}) {
    EXPECT_EQ(voice->name, "Piano");
    EXPECT_EQ(voice->channel, piano.channel);
    EXPECT_EQ(voice->program, 4);
    EXPECT_EQ(voice->pan, 20);
    EXPECT_EQ(voice->transpose, -2);
  }
  // With no form of its own the bass plays "A B" from the piece. The sections name no source, so
  // their bars are taken from the voice's source: the second turn starts at bar 5 of bass.NVS.
  ASSERT_EQ(bass.form.size(), 2u);
  EXPECT_EQ(bass.form[0].path, "songs/bass.NVS");
  EXPECT_EQ(bass.form[1].from, 5);
  ASSERT_EQ(pad.form.size(), 2u);
  EXPECT_EQ(pad.form[0].section, "B");
  EXPECT_EQ(pad.form[1].path, "songs/pad.NVS");
  // Passes count how often a section has come round within this voice's form, so the second B of
  // "B B" is pass 2.
  EXPECT_EQ(pad.form[1].pass, 2);
}

// The fallback name is the file name without its folder and extension.
TEST(PieceFile, WithoutAPieceLineTheFileNamesThePiece) {
  const PieceFileResult result = parse("part tune\n", "songs/evening.piece");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.piece.name, "evening");
}

TEST(PieceFile, SixteenChannelsLessTheDrumsHoldFifteenParts) {
  std::string text;
  for (int i = 0; i < 15; ++i) text += "part tune\n";
  text += "part drums drums\npart drums drums\n";
  const PieceFileResult full = parse(text);
  ASSERT_TRUE(full.ok()) << full.errors.front();
  EXPECT_EQ(full.piece.parts[14].channel, 15);
  const PieceFileResult over = parse(text + "part bass\n");
  ASSERT_EQ(over.errors.size(), 1u);
  EXPECT_EQ(over.errors[0],
            "songs/band.piece:18: no channel is left for this part: parts of one "
            "instrument can share one with channel=N");
}

// One row of the table below: a whole piece file and the complete list of errors it must give. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Mistake {
  const char* name;
  const char* text;
  std::vector<std::string> errors;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Mistake. Without it a failing row would be printed as raw bytes.
void PrintTo(const Mistake& m, std::ostream* os) {
  *os << m.name;
}

const Mistake kMistakes[] = {
    {"unknown_line",
     "tune tune\n",
     {"songs/band.piece:1: a line starts with \"piece\", \"part\", \"voice\", \"section\" or "
      "\"form\", not \"tune\""}},
    {"missing_source", "part\n", {"songs/band.piece:1: a part needs its source"}},
    {"source_not_found",
     "\npart melody\n",
     {"songs/band.piece:2: can't find the source songs/melody.NVS"}},
    {"unknown_instrument",
     "part tune instrument=Banjoo\n",
     {"songs/band.piece:1: unknown instrument \"Banjoo\": give a General MIDI name or number (1 "
      "to 128)"}},
    {"instrument_number_out_of_range",
     "part tune instrument=129\n",
     {"songs/band.piece:1: instrument numbers run from 1 to 128, not 129"}},
    {"channel_out_of_range",
     "part tune channel=17\n",
     {"songs/band.piece:1: channel must be 1 to 16, not \"17\""}},
    {"channel_not_a_number",
     "part tune channel=two\n",
     {"songs/band.piece:1: channel must be 1 to 16, not \"two\""}},
    {"one_channel_two_instruments",
     "part tune channel=3\npart bass instrument=Cello channel=3\n",
     {"songs/band.piece:2: channel 3 (line 1) already plays Acoustic Grand Piano, not Cello"}},
    {"one_channel_two_volumes",
     "part tune channel=3\npart bass channel=3 volume=50\n",
     {"songs/band.piece:2: channel 3 (line 1) already has volume 100 and pan 64: parts on one "
      "channel share them"}},
    {"volume_out_of_range",
     "part tune volume=128\n",
     {"songs/band.piece:1: volume must be 0 to 127, not \"128\""}},
    {"pan_out_of_range",
     "part tune pan=-1\n",
     {"songs/band.piece:1: pan must be 0 to 127 (0 left, 64 centre, 127 right), not \"-1\""}},
    {"transpose_out_of_range",
     "part tune transpose=200\n",
     {"songs/band.piece:1: transpose must be -127 to 127 semitones, not \"200\""}},
    {"unknown_setting", "part tune octave=2\n", {"songs/band.piece:1: unknown setting \"octave\""}},
    {"setting_twice", "part tune pan=1 pan=2\n", {"songs/band.piece:1: pan is given twice"}},
    {"setting_without_value",
     "part tune volume\n",
     {"songs/band.piece:1: volume needs a value: volume=..."}},
    {"setting_with_empty_value", "part tune name=\n", {"songs/band.piece:1: name needs a value"}},
    {"flag_with_value", "part drums drums=yes\n", {"songs/band.piece:1: drums takes no value"}},
    {"drums_on_another_channel",
     "part drums drums channel=4\n",
     {"songs/band.piece:1: a drum part plays on channel 10, not 4"}},
    {"drums_with_instrument",
     "part drums drums instrument=1\n",
     {"songs/band.piece:1: a drum part takes no instrument"}},
    {"drums_transposed",
     "part drums drums transpose=2\n",
     {"songs/band.piece:1: a drum part takes no transposition"}},
    {"channel_ten_without_drums",
     "part tune channel=10\n",
     {"songs/band.piece:1: channel 10 is the drum channel: mark the part \"drums\""}},
    {"quote_not_closed", "part tune name=\"Lead\n", {"songs/band.piece:1: a quote is not closed"}},
    {"quote_inside_a_word",
     "part tune name=Le\"ad\"\n",
     {"songs/band.piece:1: a quote may only open a value"}},
    {"piece_named_twice",
     "piece A\npiece B\npart tune\n",
     {"songs/band.piece:2: the piece is named twice (first on line 1)"}},
    {"piece_without_name",
     "piece   # nothing\npart tune\n",
     {"songs/band.piece:1: the piece needs a name after \"piece\""}},
    {"voice_before_any_part",
     "voice bass\npart tune\n",
     {"songs/band.piece:1: a voice line follows the part whose staff it joins"}},
    {"voice_without_source",
     "part tune\nvoice form=A\n",
     {"songs/band.piece:2: a voice needs its source: voice SOURCE [form=\"...\"]"}},
    {"voice_source_not_found",
     "part tune\nvoice alto\n",
     {"songs/band.piece:2: can't find the source songs/alto.NVS"}},
    {"voice_with_a_part_setting",
     "part tune\nvoice bass instrument=33\n",
     {"songs/band.piece:2: a voice takes only its own form=\"...\", not \"instrument\""}},
    {"voice_form_twice",
     "section A bars 1\npart tune\nvoice bass form=A form=A\n",
     {"songs/band.piece:3: form is given twice"}},
    {"voice_form_unknown_section",
     "part tune\nvoice bass form=\"|: A :|\"\n",
     {"songs/band.piece:2: the form names \"A\", which no section line defines"}},
    {"five_voices",
     "part tune\nvoice bass\nvoice pad\nvoice tune\nvoice bass\n",
     {"songs/band.piece:5: a part holds at most 4 voices, its own source the first (part on line "
      "1)"}},
    {"voice_on_drums",
     "part drums drums\nvoice drums\n",
     {"songs/band.piece:2: a drum part takes no voices: its drums share one source"}},
    {"no_parts", "# nothing but a comment\n", {"songs/band.piece: the piece lists no parts"}},
    {"every_mistake_in_line_order",
     "part tune channel=4\npart nothing\npart bass channel=4 instrument=Tuba\npart tune pan=x\n",
     {"songs/band.piece:2: can't find the source songs/nothing.NVS",
      "songs/band.piece:3: channel 4 (line 1) already plays Acoustic Grand Piano, not Tuba",
      "songs/band.piece:4: pan must be 0 to 127 (0 left, 64 centre, 127 right), not \"x\""}},
};

class PieceFileMistake : public ::testing::TestWithParam<Mistake> {};

TEST_P(PieceFileMistake, IsReportedWithFileLineAndWhat) {
  const PieceFileResult result = parse(GetParam().text);
  // Compares the vectors whole: wording, number and order of the errors.
  EXPECT_EQ(result.errors, GetParam().errors);
  // One mistake empties the parts, even when other lines were good.
  EXPECT_TRUE(result.piece.parts.empty());
}

// Lines made of the characters that mean something in a piece file, in any
// order: every one is read or reported, and a file with a mistake gives no
// parts (the sanitizer build watches the reading).
TEST(PieceFile, AnyTextIsReadOrReported) {
  // A string_view built from the literal leaves out its terminating zero, so size() counts just
  // the characters to draw from. The newline isn't among them; the loop adds it, which keeps the
  // number of lines under control.
  constexpr std::string_view kAlphabet = "part piece drums name=\"#\t\r=channel10 -+x";
  // The fixed seed gives the same 300 texts on every run, so a failure can be repeated.
  std::uint32_t state = 2024;
  const auto next = [&state] {
    // Relies on unsigned arithmetic wrapping at 32 bits.
    state = state * 1664525u + 1013904223u;
    // The low bits are dropped because they repeat quickly: multiplier and increment are both odd,
    // so the lowest bit merely flips at each step and next() % 2 would alternate.
    return state >> 8;
  };
  for (int file = 0; file < 300; ++file) {
    std::string text;
    const int lines = 1 + static_cast<int>(next() % 6);
    for (int line = 0; line < lines; ++line) {
      // About half the lines start as a valid part, so that some texts get past the first word and
      // reach the settings.
      text += next() % 2 == 0 ? "part tune " : "";
      const int length = static_cast<int>(next() % 30);
      for (int i = 0; i < length; ++i) text += kAlphabet[next() % kAlphabet.size()];
      text += '\n';
    }
    const PieceFileResult result = parse(text);
    if (result.ok()) {
      // A file that lists no parts is an error, so a result that is ok must hold at least one.
      EXPECT_FALSE(result.piece.parts.empty()) << text;
      for (const PiecePart& part : result.piece.parts) EXPECT_LT(part.channel, 16) << text;
    } else {
      EXPECT_TRUE(result.piece.parts.empty()) << text;
      for (const std::string& error : result.errors) {
        // The prefix stops at the colon because the error for a piece without parts carries no
        // line number.
        EXPECT_TRUE(error.starts_with("songs/band.piece:")) << error;
      }
    }
  }
}

// The generator names each test after its row, so a failure shows unknown_line and not an index.
INSTANTIATE_TEST_SUITE_P(Mistakes, PieceFileMistake, ::testing::ValuesIn(kMistakes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvor
