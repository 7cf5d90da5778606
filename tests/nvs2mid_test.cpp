// nvs2mid end to end: its command line, and the MIDI files it writes read back
// by midicsv and compared with what nuvor's listing of the same piece says.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

ProcessResult run_in(const TempDir& dir, const char* program, std::vector<std::string> args,
                     std::map<std::string, std::optional<std::string>> env = {}) {
  return run_in_dir(dir.path(), program, std::move(args), std::move(env));
}

// nvs2mid ends the lines of its messages with a line feed alone.
std::string lines_of(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\n";
  }
  return text;
}

// The piece of the typical line, worked by hand: T100 sets 600000
// microseconds per quarter note; C and E last 48 ticks and sound 42; the chord
// of C, E and G starts at 96 and sounds 84; the bar line closes at 192.
// Before them, nvs2mid's mark, which players skip.
TEST(Nvs2mid, TypicalLineBecomesTheseEvents) {
  TempDir dir("nvs2mid");
  dir.write("song.NVS", "T100 L4 C E (CEG)2 |\n");
  const ProcessResult run = run_in(dir, NVS2MID_BINARY, {"song"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const MidiCsv csv = read_midi(dir / "song.mid");
  ASSERT_EQ(csv.exit_code, 0);
  EXPECT_EQ(csv.errors, "");
  EXPECT_EQ(csv.lines, (std::vector<std::string>{
                           "0, 0, Header, 0, 1, 48",
                           "1, 0, Start_track",
                           std::string(kMidiMarkRecord),
                           "1, 0, Tempo, 600000",
                           "1, 0, Note_on_c, 0, 60, 64",
                           "1, 42, Note_off_c, 0, 60, 0",
                           "1, 48, Note_on_c, 0, 64, 64",
                           "1, 90, Note_off_c, 0, 64, 0",
                           "1, 96, Note_on_c, 0, 60, 64",
                           "1, 96, Note_on_c, 0, 64, 64",
                           "1, 96, Note_on_c, 0, 67, 64",
                           "1, 180, Note_off_c, 0, 60, 0",
                           "1, 180, Note_off_c, 0, 64, 0",
                           "1, 180, Note_off_c, 0, 67, 0",
                           "1, 192, End_track",
                           "0, 0, End_of_file",
                       }));
}

struct Piece {
  const char* name;
  const char* source;
  const char* dev;  // nullptr: DEV unset
};

void PrintTo(const Piece& c, std::ostream* os) {
  *os << c.name;
}

const Piece kPieces[] = {
    {"chords", "L4 (CEG) (DF+A)2 (<B >DG)8 |\n", nullptr},
    {"ties_to_the_same_pitch", "L4 C^ C^ C E^ E8^ E8 |\n", nullptr},
    {"rests", "R4 C8 R8 R2 D4 R1 |\n", nullptr},
    {"tempo_changes", "T90 C4 D4 T140 E4 F4 | T7 G2 T300 A2 |\n", nullptr},
    {"tuplet", ":3/4: Q5 {FGAB-}4 >C4 <A4 | {CDE}2 F4 |\n", nullptr},
    {"high_note_above_127", "O10 C D O4 C | K127 K13 |\n", nullptr},
    {"velocity_zero", "V0 C D @V90 E V15 F | V16 G |\n", nullptr},
    {"keys_and_times", ":2: C D :-3: E :0: F :4/4: G :6/8: A4. |\n", nullptr},
    {"dev_96", "L4 C D (EG)8 R8 T60 F2 |\n", "96"},
    {"dev_1000", "L8 C D E F {GAB}4 C2 |\n", "1000"},
    {"dev_97_needs_scaling", "L4 C D E F | C8 D16 E32 |\n", "97"},
};

class Nvs2midRoundTrip : public ::testing::TestWithParam<Piece> {};

// The listing says what should sound; the MIDI file, read by midicsv, must
// play exactly that: every note with its start, end and velocity, every
// tempo, time signature and key.
TEST_P(Nvs2midRoundTrip, MidiPlaysWhatTheListingSays) {
  const Piece& piece = GetParam();
  TempDir dir("nvs2mid");
  dir.write("piece.NVS", piece.source);
  std::map<std::string, std::optional<std::string>> env;
  if (piece.dev != nullptr) env["DEV"] = piece.dev;

  const ProcessResult listing_run = run_in(dir, NUVOR_BINARY, {"piece"}, env);
  ASSERT_EQ(listing_run.exit_code, 0) << listing_run.err;
  const auto listing = read_file(dir / "piece.NVD");
  ASSERT_TRUE(listing.has_value());

  const ProcessResult midi_run = run_in(dir, NVS2MID_BINARY, {"piece"}, env);
  ASSERT_EQ(midi_run.exit_code, 0) << midi_run.err;
  const MidiCsv csv = read_midi(dir / "piece.mid");
  ASSERT_EQ(csv.exit_code, 0);
  EXPECT_EQ(csv.errors, "");

  const int whole = piece.dev != nullptr ? std::stoi(piece.dev) : 192;
  const Performance heard_raw = performance_from_midi(csv);
  // File ticks per listing tick: 4 * ticks per quarter / ticks per whole.
  const std::int64_t scale = heard_raw.division * 4 / whole;
  ASSERT_EQ(heard_raw.division * 4 % whole, 0) << "a tick would be rounded";
  const Performance heard = performance_from_midi(csv, scale);
  const Performance wanted = performance_from_listing(*listing);

  ASSERT_FALSE(wanted.notes.empty());
  EXPECT_EQ(heard.notes, wanted.notes) << *listing;
  EXPECT_EQ(heard.tempos, wanted.tempos);
  EXPECT_EQ(heard.times, wanted.times);
  EXPECT_EQ(heard.keys, wanted.keys);
}

INSTANTIATE_TEST_SUITE_P(Pieces, Nvs2midRoundTrip, ::testing::ValuesIn(kPieces),
                         [](const auto& info) { return std::string(info.param.name); });

// The round trip above must not pass by ignoring the cases it is about.
TEST(Nvs2mid, PiecesReallyHoldTheirUnusualCases) {
  TempDir dir("nvs2mid");
  dir.write("high.NVS", "O10 C D O4 C |\n");
  const ProcessResult run = run_in(dir, NVS2MID_BINARY, {"high"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("note 132"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("note 134"), std::string::npos) << run.err;
  const Performance heard = performance_from_midi(read_midi(dir / "high.mid"));
  ASSERT_EQ(heard.notes.size(), 1u);
  EXPECT_EQ(heard.notes[0].pitch, 60);

  dir.write("tie.NVS", "L4 C^ C |\n");
  ASSERT_EQ(run_in(dir, NVS2MID_BINARY, {"tie"}).exit_code, 0);
  const Performance tie = performance_from_midi(read_midi(dir / "tie.mid"));
  // C4^ sounds 9/8 of 48 = 54 ticks, but the next C starts at 48 and ends it.
  ASSERT_EQ(tie.notes.size(), 2u);
  EXPECT_EQ(tie.notes[0], (HeardNote{0, 48, 60, 64}));
  EXPECT_EQ(tie.notes[1], (HeardNote{48, 90, 60, 64}));
}

TEST(Nvs2mid, EveryExampleReadsBackAndPlaysItsListing) {
  const std::filesystem::path examples = std::filesystem::path(NUVOR_SOURCE_DIR) / "examples";
  if (!std::filesystem::exists(examples)) GTEST_SKIP() << "no examples";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".NVS") continue;
    ++seen;
    TempDir dir("nvs2mid");
    const auto source = read_file(entry.path());
    ASSERT_TRUE(source.has_value());
    dir.write("piece.NVS", *source);
    ASSERT_EQ(run_in(dir, NUVOR_BINARY, {"piece"}).exit_code, 0);
    const ProcessResult run =
        run_in(dir, NVS2MID_BINARY, {"piece", "-o", "piece.mid", "-o", "piece.svg"});
    ASSERT_EQ(run.exit_code, 0) << entry.path() << run.err;
    const MidiCsv csv = read_midi(dir / "piece.mid");
    EXPECT_EQ(csv.exit_code, 0) << entry.path();
    EXPECT_EQ(csv.errors, "") << entry.path();
    const Performance wanted = performance_from_listing(*read_file(dir / "piece.NVD"));
    EXPECT_EQ(performance_from_midi(csv).notes, wanted.notes) << entry.path();
    EXPECT_TRUE(std::filesystem::exists(dir / "piece.svg"));
  }
  EXPECT_GT(seen, 0);
}

// Warnings and syntax errors come in the form editors read, in plain words,
// each with its line and column and then the source line with a caret under
// the column; a syntax error that stops the compile says so on the last line.
TEST(Nvs2mid, CompileMessagesNameFileAndLineInPlainWords) {
  TempDir dir("nvs2mid");
  dir.write("warn.NVS", "K200 C\nO11 D\nC X E\n");
  const ProcessResult run = run_in(dir, NVS2MID_BINARY, {"-q", "warn"});
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string expected = lines_of(
      {"warn.NVS:1:1: warning: a key number after K must be 13 to 127; that tone is left out",
       "K200 C", "^",
       "warn.NVS:2:1: warning: the octave is above the highest one; it stays where it was", "O11 D",
       "^",
       "warn.NVS:3:3: error: the letter X can't stand here; it takes the end of the piece, a key "
       "or time signature : :, a bar line |, a directive (V L Q T @ and the others), a tuplet { "
       "}, an octave mark (O > <), a note or rest letter (A to G, P or R), a key number K or a "
       "chord ( )",
       "C X E", "  ^",
       "warn.NVS:3:3: error: the compile stopped here; warn.mid holds only the music before it"});
  EXPECT_EQ(run.err, expected);
  // The notes before the error are in the file: C (K200 gives no tone), D
  // (the octave stays) and the C before X.
  EXPECT_EQ(performance_from_midi(read_midi(dir / "warn.mid")).notes.size(), 3u);
}

// What MIDI can't hold is said as every warning is, at the place of the
// note or setting: in O9, G is 127, A 129 and B 131; :#65535: wraps to -1.
// The same whether the compile keeps places for an output (the events) or
// reads the source again for its reports (the MIDI file alone).
TEST(Nvs2mid, MidiWarningsGiveTheirPlace) {
  TempDir dir("nvs2mid");
  dir.write("hi.NVS", "T120 O9 G4 A4 B4 R4 |\n:#65535: C |\n");
  const std::string expected = lines_of(
      {"hi.NVS:1:12: warning: MIDI: note 129 in bar 1 is above 127, left out (and every later one "
       "of that number)",
       "hi.NVS:1:15: warning: MIDI: note 131 in bar 1 is above 127, left out (and every later one "
       "of that number)",
       "hi.NVS:2:1: warning: MIDI: key signature of -1 sharps left out: a count below 0 is no "
       "key"});
  for (const std::vector<std::string>& outputs :
       {std::vector<std::string>{"-o", "hi.mid"},
        std::vector<std::string>{"-o", "hi.mid", "-o", "hi.json"},
        std::vector<std::string>{"-o", "hi.wav"}}) {
    std::vector<std::string> args = {"-q", "hi"};
    args.insert(args.end(), outputs.begin(), outputs.end());
    const ProcessResult run = run_in(dir, NVS2MID_BINARY, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, expected) << outputs.back();
  }
}

// The score, written once the piece is measured, still says where each
// note it leaves out stands: in O10, G is 139, above what a MIDI file plays
// and so left out of the score too.
TEST(Nvs2mid, ScoreWarningsGiveTheirPlace) {
  TempDir dir("nvs2mid");
  dir.write("h.NVS", "T120 O10 G4 A4 |\n");
  const ProcessResult run = run_in(dir, NVS2MID_BINARY, {"-q", "h", "-o", "h.musicxml"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(
      run.err.rfind("h.NVS:1:10: warning: MusicXML: note 139 in bar 1 is above 127, left out", 0),
      0u)
      << run.err;
}

TEST(Nvs2mid, CheckReportsBarsThatDoNotFitTheTimeSignature) {
  TempDir dir("nvs2mid");
  // Bar 1 holds three quarters, a pickup; bar 2 a full four, bar 3
  // 48 + 48 + 3 * 24 = 168 ticks, seven eighths; after :3/4: bar 4 holds
  // three quarters (fits) and bar 5 four (does not). Each is reported at
  // the bar line that closes it.
  dir.write("bars.NVS", ":4/4: L4 C C C | C C C C | C C C8 C8 C8 | :3/4: C C C | C C C C |\n");
  const ProcessResult run = run_in(dir, NVS2MID_BINARY, {"-q", "bars", "--check"});
  EXPECT_EQ(run.exit_code, 4) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, lines_of({"bars.NVS:1:41: warning: bar 3 holds 7 eighths; 4/4 needs 8 eighths",
                               "bars.NVS:1:65: warning: bar 5 holds 4 quarters; 3/4 needs 3"}));
  // Without --check nothing is said, and a piece whose bars fit passes the check.
  const ProcessResult plain = run_in(dir, NVS2MID_BINARY, {"-q", "bars"});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.err, "");
  dir.write("fits.NVS", ":3/4: L4 C C C | C2. |\n");
  EXPECT_EQ(run_in(dir, NVS2MID_BINARY, {"-q", "--check", "fits"}).exit_code, 0);
}

// "-" reads the source from standard input; "-o -" writes the output on
// standard output, in the format --format names.
TEST(Nvs2mid, StandardInputAndOutput) {
  TempDir dir("nvs2mid");
  ProcessOptions options;
  options.cwd = dir.path();
  options.env = {{"DEV", std::nullopt}};
  options.stdin_data = "T100 L4 C E (CEG)2 |\n";
  options.args = {"-q", "-", "-o", "-", "--format", "midi"};
  const ProcessResult midi = run_process(NVS2MID_BINARY, options);
  ASSERT_EQ(midi.exit_code, 0) << midi.err;
  EXPECT_EQ(midi.err, "");
  dir.write("from_stdout.mid", midi.out);
  const MidiCsv csv = read_midi(dir / "from_stdout.mid");
  EXPECT_EQ(csv.errors, "");
  EXPECT_EQ(performance_from_midi(csv).notes.size(), 5u);
  EXPECT_EQ(performance_from_midi(csv).tempos, (std::vector<TimedValue>{{0, "100"}}));

  options.args = {"-", "-o", "-", "--format=svg"};
  const ProcessResult roll = run_process(NVS2MID_BINARY, options);
  ASSERT_EQ(roll.exit_code, 0) << roll.err;
  EXPECT_EQ(roll.out.rfind("<?xml", 0), 0u);
  EXPECT_NE(roll.out.find("</svg>"), std::string::npos);
  EXPECT_EQ(roll.err.rfind("wrote standard output (", 0), 0u) << roll.err;

  // Messages about standard input name it as compilers do.
  options.stdin_data = "C X\n";
  options.args = {"-q", "-", "-o", "typo.mid"};
  const ProcessResult typo = run_process(NVS2MID_BINARY, options);
  EXPECT_EQ(typo.exit_code, 3);
  EXPECT_EQ(typo.err.rfind("<stdin>:1:3: error: the letter X can't stand here", 0), 0u) << typo.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "typo.mid"));
}

// Each written file is named with its size, bars and playing time.
TEST(Nvs2mid, NamesWhatItWrote) {
  TempDir dir("nvs2mid");
  // At T60 a quarter note lasts a second: three bars of 4/4 play 12 seconds.
  dir.write("song.NVS", "T60 L4 C D E F | G2 G2 | C1 |\n");
  dir.write("short.NVS", "T120 L8 C D E\n");  // one bar, not closed: 0.75 s, shown as 0:01
  const ProcessResult run = run_in(dir, NVS2MID_BINARY, {"song", "short", "-"});
  EXPECT_EQ(run.exit_code, 2) << run.err;  // "-" without -o: nothing is written
  EXPECT_FALSE(std::filesystem::exists(dir / "song.mid"));
  const ProcessResult ok = run_in(dir, NVS2MID_BINARY, {"song", "short"});
  ASSERT_EQ(ok.exit_code, 0) << ok.err;
  const auto size = [&](const char* name) {
    return std::to_string(std::filesystem::file_size(dir / name));
  };
  EXPECT_EQ(ok.err, lines_of({"wrote song.mid (" + size("song.mid") + " B, 3 bars, 0:12)",
                              "wrote short.mid (" + size("short.mid") + " B, 1 bar, 0:01)"}));
}

// Every file in the tree under `root`, by its path relative to it.
std::set<std::string> files_under(const std::filesystem::path& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).string());
  }
  return files;
}

struct NameCase {
  const char* name;
  std::vector<std::string> args;     // run in the folder "work"
  std::vector<std::string> sources;  // written before the run, relative to the top
  std::set<std::string> new_files;   // every file the run adds, relative to the top
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class Nvs2midNames : public ::testing::TestWithParam<NameCase> {};

// Each source gets its outputs where the rules say, and nothing else appears.
TEST_P(Nvs2midNames, WriteExactlyTheseFiles) {
  const NameCase& c = GetParam();
  TempDir dir("nvs2mid");
  std::filesystem::create_directories(dir / "work");
  for (const std::string& source : c.sources) dir.write(source, "C D E |\n");
  ProcessOptions options;
  options.args = c.args;
  options.cwd = dir / "work";
  options.env = {{"DEV", std::nullopt}};
  const ProcessResult run = run_process(NVS2MID_BINARY, options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::set<std::string> expected(c.sources.begin(), c.sources.end());
  expected.insert(c.new_files.begin(), c.new_files.end());
  EXPECT_EQ(files_under(dir.path()), expected) << run.err;
  for (const std::string& file : c.new_files) {
    if (file.ends_with(".mid") || file.ends_with(".MID")) {
      const MidiCsv csv = read_midi(dir / file);
      EXPECT_EQ(csv.exit_code, 0) << file;
      EXPECT_EQ(csv.errors, "") << file;
      EXPECT_EQ(performance_from_midi(csv).notes.size(), 3u) << file;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Args, Nvs2midNames,
    ::testing::Values(
        NameCase{"plain", {"song"}, {"work/song.NVS"}, {"work/song.mid"}},
        NameCase{"other_extension", {"song.txt"}, {"work/song.txt"}, {"work/song.mid"}},
        NameCase{"cut_at_the_last_dot", {"a.b.c"}, {"work/a.b.c"}, {"work/a.b.mid"}},
        NameCase{"next_to_a_source_elsewhere",
                 {"../play/my.waltz.NVS"},
                 {"play/my.waltz.NVS"},
                 {"play/my.waltz.mid"}},
        NameCase{"nvs_appended_after_a_dotted_folder",
                 {"../play/waltz"},
                 {"play/waltz.NVS"},
                 {"play/waltz.mid"}},
        NameCase{"dot_slash", {"./song.NVS"}, {"work/song.NVS"}, {"work/song.mid"}},
        NameCase{"several_sources",
                 {"my.lullaby.NVS", "my.waltz.NVS", "../play/d.NVS"},
                 {"work/my.lullaby.NVS", "work/my.waltz.NVS", "play/d.NVS"},
                 {"work/my.lullaby.mid", "work/my.waltz.mid", "play/d.mid"}},
        NameCase{"outputs_asked_for",
                 {"--check", "song", "-o", "r.svg", "-o", "o.midi", "-o", "x.MID"},
                 {"work/song.NVS"},
                 {"work/r.svg", "work/o.midi", "work/x.MID"}},
        NameCase{"output_forms",
                 {"-oa.mid", "--output=b.mid", "--output", "c.mid", "song"},
                 {"work/song.NVS"},
                 {"work/a.mid", "work/b.mid", "work/c.mid"}},
        NameCase{"hidden_file_name", {".tune"}, {"work/.tune.NVS"}, {"work/.tune.mid"}},
        NameCase{"after_double_dash", {"--", "-odd"}, {"work/-odd.NVS"}, {"work/-odd.mid"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  const char* dev;
  int status;
  const char* out_has;  // on standard output
  const char* err_has;  // on standard error
};

void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class Nvs2midStatus : public ::testing::TestWithParam<StatusCase> {};

// The folder holds song.NVS (fine), typo.NVS (a syntax error), deep.NVS
// (chords nested deeper than the compile takes), tune.mid (a
// source with an odd name), other.mid and other.svg (files nvs2mid did not
// write), old.mid (a MIDI file as nvs2mid writes them) and full.mid (a link
// to a device that takes no bytes).
TEST_P(Nvs2midStatus, ExitsAsDocumented) {
  const StatusCase& c = GetParam();
  TempDir dir("nvs2mid");
  dir.write("song.NVS", "C D E\n");
  dir.write("typo.NVS", "C D H E\n");
  dir.write("deep.NVS", "C\n" + std::string(40, '(') + "C" + std::string(40, ')') + "\n");
  dir.write("tune.mid", "C D E\n");
  dir.write("other.mid", "my notes\n");
  std::filesystem::create_symlink("/dev/full", dir / "full.mid");
  dir.write("other.svg", "<?xml version=\"1.0\"?>\n<svg/>\n");
  ASSERT_EQ(run_in(dir, NVS2MID_BINARY, {"-q", "song", "-o", "old.mid"}).exit_code, 0);
  std::map<std::string, std::optional<std::string>> env;
  if (c.dev != nullptr) env["DEV"] = c.dev;
  const ProcessResult run = run_in(dir, NVS2MID_BINARY, c.args, env);
  EXPECT_EQ(run.term_signal, 0);
  EXPECT_EQ(run.exit_code, c.status) << run.out << run.err;
  EXPECT_NE(run.out.find(c.out_has), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
  // What was refused is left as it was.
  EXPECT_EQ(read_file(dir / "other.mid"), c.status == 0 ? read_file(dir / "other.mid")
                                                        : std::optional<std::string>("my notes\n"));
  EXPECT_EQ(read_file(dir / "song.NVS"), "C D E\n");
  EXPECT_EQ(read_file(dir / "tune.mid"), "C D E\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Nvs2midStatus,
    ::testing::Values(
        StatusCase{"help", {"--help"}, nullptr, 0, "Usage: nvs2mid [options] SOURCE...", ""},
        StatusCase{"help_has_the_statuses", {"-h"}, nullptr, 0, "4  with --check", ""},
        StatusCase{"version", {"--version"}, nullptr, 0, "nvs2mid", ""},
        StatusCase{"written", {"song"}, nullptr, 0, "", "wrote song.mid ("},
        StatusCase{
            "replaces_its_own_file", {"song", "-o", "old.mid"}, nullptr, 0, "", "wrote old.mid"},
        StatusCase{"force_replaces_another_file",
                   {"--force", "song", "-o", "other.mid"},
                   nullptr,
                   0,
                   "",
                   "wrote other.mid"},
        StatusCase{"no_argument", {}, nullptr, 2, "", "no source named"},
        StatusCase{"unknown_option", {"song", "--loud"}, nullptr, 2, "", "unknown option --loud"},
        StatusCase{"svg_option_is_gone",
                   {"song", "--svg", "r.svg"},
                   nullptr,
                   2,
                   "",
                   "unknown option --svg"},
        StatusCase{"o_without_file", {"song", "-o"}, nullptr, 2, "", "-o needs a file name"},
        StatusCase{"unknown_extension",
                   {"song", "-o", "song.wav2"},
                   nullptr,
                   2,
                   "",
                   "can't tell what to write to song.wav2 from its extension "
                   "(.mid, .midi, .svg, .musicxml, .wav, .flac, .ogg, .json, .html, .htm, "
                   ".playground.html, .pdf)"},
        StatusCase{"o_with_two_sources",
                   {"song", "typo", "-o", "a.mid"},
                   nullptr,
                   2,
                   "",
                   "-o goes with a single source"},
        StatusCase{
            "stdout_needs_format", {"song", "-o", "-"}, nullptr, 2, "", "-o - needs --format"},
        StatusCase{"unknown_format",
                   {"song", "-o", "-", "--format", "mp3"},
                   nullptr,
                   2,
                   "",
                   "unknown format mp3 (midi, svg, musicxml, wav, flac, ogg, json, html, "
                   "playground, pdf)"},
        StatusCase{"format_without_stdout",
                   {"song", "--format", "midi"},
                   nullptr,
                   2,
                   "",
                   "--format goes with -o - or a device"},
        StatusCase{"a_device_as_it_is", {"song", "-o", "/dev/null"}, nullptr, 0, "", ""},
        StatusCase{"stdin_needs_o", {"-"}, nullptr, 2, "", "standard input needs -o"},
        StatusCase{"same_output_twice",
                   {"song", "-o", "a.mid", "-o", "a.mid"},
                   nullptr,
                   2,
                   "",
                   "-o a.mid is given twice"},
        StatusCase{"missing_source", {"nothing"}, nullptr, 1, "", "can't open nothing.NVS"},
        StatusCase{"output_in_missing_directory",
                   {"song", "-o", "no/such/dir.mid"},
                   nullptr,
                   1,
                   "",
                   "can't open no/such/dir.mid"},
        StatusCase{"output_that_cannot_be_written",
                   {"song", "-o", "full.mid"},
                   nullptr,
                   1,
                   "",
                   "can't write full.mid"},
        StatusCase{"not_our_midi_file",
                   {"song", "-o", "other.mid"},
                   nullptr,
                   1,
                   "",
                   "won't overwrite other.mid: it is not a MIDI file that nvs2mid wrote (--force "
                   "replaces it)"},
        StatusCase{"not_our_piano_roll",
                   {"song", "-o", "other.svg"},
                   nullptr,
                   1,
                   "",
                   "won't overwrite other.svg: it is not a piano roll"},
        StatusCase{"source_as_output_even_forced",
                   {"--force", "tune.mid", "-o", "tune.mid"},
                   nullptr,
                   2,
                   "",
                   "won't overwrite the source tune.mid"},
        // Among several, a file of another kind is no source: it is named
        // and left alone (a source as another's output: nvs2mid_sources_test).
        StatusCase{"odd_name_among_several_skipped",
                   {"--force", "song", "tune.mid"},
                   nullptr,
                   0,
                   "",
                   "skipped tune.mid: neither a source (.NVS) nor a piece file (.piece)"},
        StatusCase{
            "syntax_error",
            {"typo"},
            nullptr,
            3,
            "",
            "typo.NVS:1:5: error: the compile stopped here; typo.mid holds only the music before "
            "it"},
        // The stacks are full when the 34th opening parenthesis comes.
        StatusCase{"nesting_too_deep_stops_the_compile",
                   {"deep"},
                   nullptr,
                   3,
                   "",
                   "deep.NVS:2:34: error: the compile stopped here; deep.mid holds only the music "
                   "before it"},
        StatusCase{"file_error_outweighs_syntax_error",
                   {"typo", "nothing"},
                   nullptr,
                   1,
                   "",
                   "can't open nothing.NVS"},
        StatusCase{"dev_zero", {"song"}, "0", 2, "", "DEV gives 0 ticks"},
        StatusCase{"dev_negative", {"song"}, "-192", 2, "", "DEV gives -192 ticks"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
