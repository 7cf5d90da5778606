// nvs2mid with a piece file: the file names it derives, its statuses, and the
// band example read back by midicsv, each track against its part's listing.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

// The value fields (from the fourth on) of a track's records of one kind.
std::vector<std::string> fields_of(const MidiCsv& csv, int number, std::string_view kind) {
  // Keeps file order and returns one string per matching record; a kind the track doesn't hold
  // gives an empty vector, which then fails the comparison instead of throwing.
  std::vector<std::string> found;
  for (const std::string& line : track_of(csv, number).lines) {
    const auto fields = split_fields(line);
    // The length test has to come before fields[3] is read: midicsv writes records such as
    // End_track with only track, time and kind.
    if (fields.size() < 4 || fields[2] != kind) continue;
    std::string rest = fields[3];
    // Values are joined again with a comma and a space, so a program change on channel 1 to
    // program 42 comes back as "1, 42".
    for (std::size_t i = 4; i < fields.size(); ++i) rest += ", " + fields[i];
    found.push_back(rest);
  }
  return found;
}

TEST(Nvs2midPiece, WritesTheMidiFileNextToThePieceFile) {
  TempDir dir("nvs2mid-piece");
  std::filesystem::create_directories(dir / "songs");
  dir.write("songs/a.NVS", "L4 C D E F |\n");
  dir.write("songs/b.NVS", "L2 O3 C G |\n");
  dir.write("songs/duo.piece", "piece Duo\npart a\npart b instrument=Cello\n");
  // Run from the directory above songs, so the test tells apart names taken from the piece file's
  // place and names taken from the working directory: both the sources and the derived duo.mid
  // must lie in songs.
  const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY, {"songs/duo.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("wrote songs/duo.mid ("), std::string::npos) << run.err;
  // Neither source sets a tempo, so the default of 120 quarters a minute holds: four quarters of
  // half a second each make 0:02.
  EXPECT_NE(run.err.find(", 2 parts, 1 bar, 0:02)"), std::string::npos) << run.err;
  const MidiCsv csv = read_midi(dir / "songs/duo.mid");
  ASSERT_EQ(csv.exit_code, 0);
  EXPECT_EQ(csv.errors, "");
  // Format 1, three tracks, 48 ticks a quarter: one track ahead of the parts, then one for each of
  // the two parts.
  EXPECT_EQ(csv.lines.front(), "0, 0, Header, 1, 3, 48");
  // Part b is the third track. midicsv counts channels and programs from 0, so this is channel 2
  // and General MIDI number 43, the Cello.
  EXPECT_EQ(fields_of(csv, 3, "Program_c"), (std::vector<std::string>{"1, 42"}));

  // -o names the MIDI file, as for a source; the file written before may be replaced.
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "out.mid", "songs/duo.piece"}).exit_code,
            0);
  EXPECT_EQ(*read_file(dir / "out.mid"), *read_file(dir / "songs/duo.mid"));
  EXPECT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"songs/duo.piece"}).exit_code, 0);
}

TEST(Nvs2midPiece, EveryMistakeIsReportedWithItsLineAndStatusTwo) {
  TempDir dir("nvs2mid-piece");
  dir.write("a.NVS", "C\n");
  dir.write("bad.piece", "piece Bad\npart a channel=17\npart missing\npart a instrument=Kazoo\n");
  const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY, {"bad.piece"});
  EXPECT_EQ(run.exit_code, 2);
  // The whole of standard error is compared, so stopping at the first mistake, changing the order
  // or adding a message fails the test.
  EXPECT_EQ(run.err,
            "bad.piece:2: channel must be 1 to 16, not \"17\"\n"
            "bad.piece:3: can't find the source missing.NVS\n"
            "bad.piece:4: unknown instrument \"Kazoo\": give a General MIDI name or number (1 to "
            "128)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.mid"));
}

TEST(Nvs2midPiece, StatusesAsForASource) {
  TempDir dir("nvs2mid-piece");
  dir.write("a.NVS", ":4/4: L4 C C C C |\n");
  // Bar 2 is one quarter short, and the bar line that closes it stands at column 26, the place the
  // expected warning gives. The piece made of a and short also has parts of 1 and 2 bars, which
  // sets off the second message.
  dir.write("short.NVS", ":4/4: L4 C C C C | C C C |\n");
  dir.write("typo.NVS", "C )) D\n");
  dir.write("duo.piece", "part a\npart a\n");
  dir.write("uneven.piece", "part a\npart short\n");
  dir.write("faulty.piece", "part a\npart typo\n");
  dir.write("other.mid", "not a MIDI file\n");
  // On Linux /dev/full can be opened but fails each write as a full disk would; the link gives it
  // a name ending in .mid.
  std::filesystem::create_symlink("/dev/full", dir / "full.mid");
  // Status 1 stands for a file that can't be opened, replaced or written, 3 for a compile that
  // stopped, and 4 for a failed bar check. The uneven piece appears twice to show that its bars
  // matter only with --check.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err_has;
  } cases[] = {
      {{"none.piece"}, 1, "can't open none.piece for input"},
      {{"-o", "other.mid", "duo.piece"}, 1, "won't overwrite other.mid"},
      {{"-o", "r.svg", "duo.piece"}, 0, "wrote r.svg ("},
      {{"-o", "full.mid", "duo.piece"}, 1, "can't write full.mid"},
      {{"faulty.piece"}, 3, "typo.NVS:1:3: error: the compile stopped here"},
      {{"uneven.piece", "--check"},
       4,
       "part 2, short (short.NVS):\nshort.NVS:1:26: warning: bar 2 holds 3 quarters; 4/4 needs "
       "4\nbar check: the parts hold different numbers of bars: a 1, short 2"},
      {{"uneven.piece"}, 0, "wrote uneven.mid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProcessResult run = run_in_dir(dir.path(), NVS2MID_BINARY, c.args);
    EXPECT_EQ(run.exit_code, c.status) << run.err;
    EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
  }
  // Checked after all the cases: neither the source nor the refused file may have changed.
  EXPECT_EQ(*read_file(dir / "a.NVS"), ":4/4: L4 C C C C |\n");
  EXPECT_EQ(*read_file(dir / "other.mid"), "not a MIDI file\n");
}

// A piece's piano roll through nvs2mid: every part in one picture, or a
// long piece in numbered pictures beside it, each named as it is written;
// on standard output the whole roll in one picture.
TEST(Nvs2midPiece, PianoRollOfEveryPartInNumberedPictures) {
  TempDir dir("nvs2mid-piece");
  std::string tune = "L1 ";
  // 600 whole notes at the default tempo last 1200 seconds, long enough to need a second picture.
  for (int bar = 1; bar <= 600; ++bar) tune += "C |";
  dir.write("tune.NVS", tune + "\n");
  // Four quarters fill only the first bar, so the kit's notes all fall in the first picture while
  // its label must still appear in both.
  dir.write("kit.NVS", "L4 O2 C D C D\n");
  dir.write("long.piece", "part tune name=Tune instrument=Flute\npart kit name=Kit drums\n");
  const ProcessResult run =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "long.svg", "long.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("wrote long.svg ("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("wrote long-2.svg ("), std::string::npos) << run.err;
  const auto first = read_file(dir / "long.svg");
  const auto second = read_file(dir / "long-2.svg");
  // Both reads are checked before the loop dereferences them.
  ASSERT_TRUE(first && second);
  for (const std::string* svg : {&*first, &*second}) {
    EXPECT_NE(svg->find(">Tune (Flute)</text>"), std::string::npos);
    EXPECT_NE(svg->find(">Kit (drum kit)</text>"), std::string::npos);
  }
  EXPECT_NE(first->find("<circle class=\"drum p2\""), std::string::npos);
  EXPECT_EQ(second->find("<circle class=\"drum p2\""), std::string::npos);  // all in the first
  EXPECT_NE(second->find("<rect class=\"note p1\""), std::string::npos);
  // Written again, the pictures are nvs2mid's own and are replaced.
  EXPECT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "long.svg", "long.piece"}).exit_code, 0);

  // The name "-" has no extension to tell the kind of output, so --format gives it.
  const ProcessResult out =
      run_in_dir(dir.path(), NVS2MID_BINARY, {"--format", "svg", "-o", "-", "long.piece"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  std::size_t pictures = 0;
  // Each search starts one past the last match; otherwise it would find the same tag forever.
  for (std::size_t at = out.out.find("<svg "); at != std::string::npos;
       at = out.out.find("<svg ", at + 1))
    ++pictures;
  EXPECT_EQ(pictures, 1u);
}

// A piece of one part plays as its source alone does.
TEST(Nvs2midPiece, OnePartPlaysAsItsSourceAlone) {
  TempDir dir("nvs2mid-piece");
  // Tempo, time and key are all set here, so each comparison below has something to compare
  // besides the notes.
  dir.write("solo.NVS", "T132 :3/4: :-1: V10 O4 (F A >C)[C4 C8 C8 C4] | {FGAB-}4 >C4 <A4 |\n");
  dir.write("solo.piece", "part solo\n");
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "alone.mid", "solo.NVS"}).exit_code, 0);
  ASSERT_EQ(run_in_dir(dir.path(), NVS2MID_BINARY, {"-o", "piece.mid", "solo.piece"}).exit_code, 0);
  // The decoded performances are compared, so the two files need not match byte for byte.
  const Performance alone = performance_from_midi(read_midi(dir / "alone.mid"));
  const Performance piece = performance_from_midi(read_midi(dir / "piece.mid"));
  // Without this, two files with no notes would pass as equal.
  ASSERT_FALSE(alone.notes.empty());
  EXPECT_EQ(piece.notes, alone.notes);
  EXPECT_EQ(piece.tempos, alone.tempos);
  EXPECT_EQ(piece.times, alone.times);
  EXPECT_EQ(piece.keys, alone.keys);
}

// The band of the examples: every part's track plays its listing, on its
// channel with its instrument, and the drums on channel 10.
TEST(Nvs2midPiece, TheBandExamplePlaysEveryPartsListing) {
  // The example is run in its own directory but writes to an absolute path in the temporary one,
  // which keeps the MIDI file out of the source tree.
  const std::filesystem::path examples = std::filesystem::path(NUVOR_SOURCE_DIR) / "examples";
  TempDir dir("nvs2mid-piece");
  const ProcessResult run = run_in_dir(
      examples, NVS2MID_BINARY, {"-q", "--check", "-o", (dir / "band.mid").string(), "band.piece"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");  // every bar of every part fits, and they are as long
  const MidiCsv csv = read_midi(dir / "band.mid");
  ASSERT_EQ(csv.exit_code, 0);
  EXPECT_EQ(csv.errors, "");
  // Five tracks: the first carries the piece's title, the other four the parts.
  EXPECT_EQ(csv.lines.front(), "0, 0, Header, 1, 5, 48");
  EXPECT_EQ(fields_of(csv, 1, "Title_t"), (std::vector<std::string>{"\"Harbour Lights\""}));

  const struct {
    const char* source;
    const char* title;
    const char* program;  // channel, program (General MIDI number minus one)
  } parts[] = {
      {"melody", "\"Melody\"", "0, 65"},
      {"chords", "\"Piano\"", "1, 4"},
      {"bass", "\"Bass\"", "2, 33"},
      {"drums", "\"Drums\"", "9, 0"},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(parts[i].source);
    // Tracks count from 1 and the first belongs to the piece, so part 0, the melody, is track 2
    // and the drums are track 5.
    const int number = i + 2;
    EXPECT_EQ(fields_of(csv, number, "Title_t"), (std::vector<std::string>{parts[i].title}));
    EXPECT_EQ(fields_of(csv, number, "Program_c"), (std::vector<std::string>{parts[i].program}));
    const std::string source = std::string(parts[i].source) + ".NVS";
    // The listing is read from beside the source, so each source is copied and compiled in the
    // temporary directory.
    std::filesystem::copy_file(examples / "band" / source, dir / source);
    ASSERT_EQ(run_in_dir(dir.path(), NUVOR_BINARY, {source}).exit_code, 0);
    const auto listing = read_file(dir / (std::string(parts[i].source) + ".NVD"));
    ASSERT_TRUE(listing.has_value());
    const Performance wanted = performance_from_listing(*listing);
    ASSERT_FALSE(wanted.notes.empty());
    // The listing comes from compiling the part by itself, which makes it a reference independent
    // of the piece's MIDI file. Only notes are compared here, not tempos, times or keys.
    EXPECT_EQ(performance_from_midi(track_of(csv, number)).notes, wanted.notes);
    // A set folds repeated channels into one, so equality below means that every note of the track
    // is on the one expected channel.
    std::set<std::string> channels;
    for (const std::string& on : fields_of(csv, number, "Note_on_c")) {
      channels.insert(on.substr(0, on.find(',')));
    }
    // The expected channel is the text before the comma in program: "9, 0" gives "9", which is
    // channel 10 counted from 1.
    EXPECT_EQ(
        channels,
        (std::set<std::string>{
            std::string(parts[i].program).substr(0, std::string(parts[i].program).find(','))}));
  }
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
