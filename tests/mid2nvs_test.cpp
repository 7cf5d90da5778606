// mid2nvs end to end: every MIDI file nvs2mid writes comes back exactly
// (read with midicsv), played files come back on the grid, MuseScore's
// exports import, and damaged files are refused with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "bench/jitter_tune.hpp"
#include "bench/piece_generator.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

namespace fs = std::filesystem;

struct Heard {
  int channel;
  int pitch;
  std::int64_t onset;  // ticks, at `per_quarter`
  std::int64_t length;
  int velocity;
  auto operator<=>(const Heard&) const = default;
};

struct MidiContent {
  std::int64_t per_quarter = 0;
  std::vector<Heard> notes;                                   // sorted
  std::vector<std::pair<std::int64_t, std::int64_t>> tempos;  // (tick, microseconds)
};

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The notes and tempos of a MIDI file as midicsv reads it.
MidiContent read_midi(const fs::path& file) {
  ProcessOptions options;
  options.args = {file.string()};
  const ProcessResult run = run_process("/usr/bin/midicsv", options);
  EXPECT_EQ(run.exit_code, 0) << file << run.err;
  MidiContent content;
  std::map<std::pair<int, int>, std::pair<std::int64_t, int>> sounding;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) {
      f.push_back(field.substr(field.find_first_not_of(' ')));
    }
    if (f.size() < 3) continue;
    const std::int64_t time = std::stoll(f[1]);
    if (f[2] == "Header") content.per_quarter = std::stoll(f[5]);
    if (f[2] == "Tempo") content.tempos.emplace_back(time, std::stoll(f[3]));
    const bool on = f[2] == "Note_on_c" && std::stoi(f[5]) > 0;
    const bool off = f[2] == "Note_off_c" || (f[2] == "Note_on_c" && std::stoi(f[5]) == 0);
    if (!on && !off) continue;
    const std::pair key{std::stoi(f[3]), std::stoi(f[4])};
    if (on) {
      sounding[key] = {time, std::stoi(f[5])};
    } else if (sounding.count(key)) {
      content.notes.push_back({key.first, key.second, sounding[key].first,
                               time - sounding[key].first, sounding[key].second});
      sounding.erase(key);
    }
  }
  std::sort(content.notes.begin(), content.notes.end());
  return content;
}

ProcessResult run_in(const fs::path& dir, const char* program, std::vector<std::string> args,
                     const std::string& dev = "") {
  ProcessOptions options;
  options.args = std::move(args);
  options.cwd = dir;
  options.env = {{"DEV", dev.empty() ? std::nullopt : std::optional<std::string>(dev)},
                 {"DBG", std::nullopt}};
  return run_process(program, options);
}

// mid2nvs of in.mid, then nvs2mid of what it wrote: back.mid.
void import_and_export(const fs::path& dir, const std::string& dev,
                       std::vector<std::string> extra = {}) {
  std::vector<std::string> args = std::move(extra);
  args.push_back("in.mid");
  const ProcessResult import = run_in(dir, MID2NVS_BINARY, args);
  ASSERT_EQ(import.exit_code, 0) << import.err;
  const std::string written = fs::exists(dir / "in.piece") ? "in.piece" : "in.NVS";
  const ProcessResult back = run_in(dir, NVS2MID_BINARY, {"-q", "-o", "back.mid", written}, dev);
  ASSERT_EQ(back.exit_code, 0) << back.err;
}

struct RoundTrip {
  const char* what;
  const char* source;  // a piece when it starts with "piece"
  const char* dev;
};

const RoundTrip kRoundTrips[] = {
    {"triplets and quintuplets", "T100 {CDE}4 {CDEFG}4 {CDE}8 {CDE}8 {C R E}4 {CDE}4^ D4 |", ""},
    {"chords, added notes and sequences", "(CEG)4 (C E- G)2 _C _E G4 (CEG)*8 (CE)*[C8 C8 C4] |",
     ""},
    {"rests, dots, ties and gates", "C4. R8 D4.. R16 E4^ E8 Q4 F4 Q8 G4 Q0 A4 Q9 B4 Q7 C1 R2. |",
     ""},
    {"tempo changes", "T60 C4 T72 D4 T133 E4 T97 F4 | T200 G2 T45 A2 |", ""},
    {"key and time changes",
     ":#2: F C D E | :-3: B E A A= | :3/4: :0: F# G F | :6/8: C8 D8 E8 F4. |", ""},
    {"velocities", "V12 C V15 D V0 E @V100 F @V127 G @V1 A |", ""},
    {"low and high notes", "K13 K23 O2 < C O9 G B > C |", ""},
    {"a rhythm list over a bar line", ":3/4: C[C4 C4 C4 | C4 C2] | R4 (DF)[C8 C8 R4 C4] |", ""},
    {"at 96 ticks a whole", "L16 C D E F {GAB}4 C32 C2. |", "96"},
    {"at 384 ticks a whole", "C64 D64 E32 F16 {CDEFGAB}4 C128 C4... |", "384"},
    {"tuplets of other ratios", "{CDEFGA}4 {CDEFGAB}4 {CDEFG}4. {CDE}2 Q5 {CDE}4 {CDEFG}8^ |", ""},
    {"uneven tuplets at 384 ticks a whole", "{CDEFG}4 {CDEFGA}4 {CDEFGAB}8 {CDE}4.^ |", "384"},
};

class Mid2nvsRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Mid2nvsRoundTrip, GivesTheSameNotesAndTempos) {
  const RoundTrip& c = GetParam();
  TempDir dir("mid2nvs-round");
  write_file(dir.path() / "orig.NVS", c.source);
  ASSERT_EQ(run_in(dir.path(), NVS2MID_BINARY, {"-q", "-o", "in.mid", "orig.NVS"}, c.dev).exit_code,
            0);
  import_and_export(dir.path(), c.dev);
  const MidiContent before = read_midi(dir.path() / "in.mid");
  const MidiContent after = read_midi(dir.path() / "back.mid");
  EXPECT_FALSE(before.notes.empty());
  EXPECT_EQ(before.per_quarter, after.per_quarter);
  EXPECT_EQ(before.notes, after.notes) << c.what;
  EXPECT_EQ(before.tempos, after.tempos) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Sources, Mid2nvsRoundTrip, ::testing::ValuesIn(kRoundTrips));

// Generated pieces (tuplets, sequences, rhythm lists, ties, key, tempo and
// gate changes) at the three resolutions.
TEST(Mid2nvsRoundTrip, GeneratedPiecesComeBackExactly) {
  for (const char* dev : {"96", "192", "384"}) {
    TempDir dir("mid2nvs-generated");
    std::string text;
    bench::PieceGenerator generator(4000, 11);
    while (generator.next_line(text)) {
    }
    write_file(dir.path() / "orig.NVS", text);
    ASSERT_EQ(run_in(dir.path(), NVS2MID_BINARY, {"-q", "-o", "in.mid", "orig.NVS"}, dev).exit_code,
              0);
    import_and_export(dir.path(), dev);
    const MidiContent before = read_midi(dir.path() / "in.mid");
    const MidiContent after = read_midi(dir.path() / "back.mid");
    EXPECT_GT(before.notes.size(), 3000u);
    EXPECT_EQ(before.notes, after.notes) << "DEV " << dev;
    EXPECT_EQ(before.tempos, after.tempos) << "DEV " << dev;
  }
}

// The band piece: four parts with instruments, volume and pan, and drums.
TEST(Mid2nvsRoundTrip, ThePieceOfSeveralPartsComesBackWithItsParts) {
  TempDir dir("mid2nvs-band");
  fs::copy(fs::path(NUVOR_SOURCE_DIR) / "examples", dir.path(), fs::copy_options::recursive);
  ASSERT_EQ(run_in(dir.path(), NVS2MID_BINARY, {"-q", "-o", "in.mid", "band.piece"}).exit_code, 0);
  import_and_export(dir.path(), "");
  EXPECT_EQ(read_midi(dir.path() / "in.mid").notes, read_midi(dir.path() / "back.mid").notes);
  std::ifstream piece(dir.path() / "in.piece");
  const std::string text((std::istreambuf_iterator<char>(piece)), {});
  EXPECT_NE(text.find("name=Drums  drums"), std::string::npos) << text;
  EXPECT_NE(text.find("instrument=\"Alto Sax\"  channel=1  volume=104  pan=72"), std::string::npos)
      << text;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Notes on the tones of a tuplet are written as the tuplet, where its
// compile gives the same ticks and the plain values would not read better.
TEST(Mid2nvsTuplets, AreWrittenAsTupletsWhereTheyGiveTheSameTicks) {
  struct Case {
    const char* source;
    const char* dev;
    const char* written;  // in the source mid2nvs writes; "" for none
    const char* absent;
  };
  const Case cases[] = {
      // Twelfths are triplet eighths: three fill a quarter.
      {"C12 D12 E12 F4 G2 |", "", "{CDE}4 F4 G2", "C12"},
      // 9, 9, 9, 9, 12 and 6 six times and 12: the last takes the rest.
      {"{CDEFG}4 {CDEFGAB}4 R2 |", "", "{CDEFG}4 {CDEFGAB}4 R2", ""},
      {"{C R E}4 {CDE}4^ D4 R4 |", "", "{C R E}4 {CDE}4^ D4", ""},
      {"Q5 {CDE}4 R2. |", "", "Q5 {CDE}4 R2.", ""},
      {"{CDE}2 R2 |", "", "{CDE}2 R2", ""},
      // 19, 19, 19, 19, 20 at 384 a whole note.
      {"{CDEFG}4 R2. |", "384", "{CDEFG}4 R2.", ""},
      // Even eighths stay eighths, also from a tuplet that makes them.
      {"C8 D8 E8 F8 R2 |", "", "C8 D8 E8 F8", "{"},
      {"{CDE}4. R4. R2 |", "", "C8 D8 E8", "{"},
      // One tuplet plays at one velocity.
      {"C12 V10 D12 E12 F4 R2 |", "", "C12 V10 D12 E12 F4", "{"},
  };
  for (const Case& c : cases) {
    TempDir dir("mid2nvs-tuplets");
    write_file(dir.path() / "orig.NVS", c.source);
    ASSERT_EQ(
        run_in(dir.path(), NVS2MID_BINARY, {"-q", "-o", "in.mid", "orig.NVS"}, c.dev).exit_code, 0);
    import_and_export(dir.path(), c.dev);
    const std::string written = read_text(dir.path() / "in.NVS");
    EXPECT_NE(written.find(c.written), std::string::npos) << c.source << "\n" << written;
    if (*c.absent) {
      EXPECT_EQ(written.find(c.absent), std::string::npos) << c.source << "\n" << written;
    }
    EXPECT_EQ(read_midi(dir.path() / "in.mid").notes, read_midi(dir.path() / "back.mid").notes)
        << c.source;
  }
}

// A held note under moving ones cannot be one source: two parts.
TEST(Mid2nvsVoices, NotesOfDifferentLengthsAtOnceBecomeParts) {
  TempDir dir("mid2nvs-voices");
  // Two tracks' worth of music in one: the piece's parts meet in one track
  // when written as format 0 by hand would; here a piece of one part
  // sounding a whole note while the other moves, merged by channel 1.
  write_file(dir.path() / "low.NVS", "O3 C1 | D1 |");
  write_file(dir.path() / "high.NVS", "E4 F4 G4 A4 | B4 A4 G4 F4 |");
  write_file(dir.path() / "two.piece", "part low.NVS channel=1\npart high.NVS channel=1\n");
  ASSERT_EQ(run_in(dir.path(), NVS2MID_BINARY, {"-q", "-o", "in.mid", "two.piece"}).exit_code, 0);
  import_and_export(dir.path(), "");
  EXPECT_EQ(read_midi(dir.path() / "in.mid").notes, read_midi(dir.path() / "back.mid").notes);
}

// --- Damaged files -------------------------------------------------------

std::string be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string header(int format, int tracks, int division) {
  return "MThd" + be32(6) +
         std::string{
             0, char(format), char(tracks >> 8), char(tracks), char(division >> 8), char(division)};
}
std::string track(const std::string& body) {
  return "MTrk" + be32(static_cast<std::uint32_t>(body.size())) + body;
}
const std::string kNote = std::string("\x00\x90\x3c\x40\x30\x80\x3c\x00", 8);
const std::string kEnd = std::string("\x00\xff\x2f\x00", 4);

struct Damaged {
  const char* what;
  std::string bytes;
  const char* message;
};

TEST(Mid2nvsDamaged, IsRefusedWithAMessageAndNothingWritten) {
  const Damaged cases[] = {
      {"not MIDI", "hello, world", "not a Standard MIDI File"},
      {"truncated header", header(0, 1, 48).substr(0, 12), "not a Standard MIDI File"},
      {"format 2", header(2, 1, 48) + track(kNote + kEnd), "format 2"},
      {"format 7", header(7, 1, 48) + track(kNote + kEnd), "no MIDI file format"},
      {"SMPTE division", header(0, 1, 0xE728) + track(kNote + kEnd), "SMPTE"},
      {"no ticks", header(0, 1, 0) + track(kNote + kEnd), "0 ticks"},
      {"a chunk past the end", header(0, 1, 48) + "MTrk" + be32(1000) + kNote, "past the end"},
      {"tracks missing", header(1, 3, 48) + track(kNote + kEnd), "ends after 1 of its 3"},
      {"a million tracks (the most a header holds)", header(1, 65535, 48), "at most 1024"},
      {"running status with no status", header(0, 1, 48) + track(std::string("\x00\x3c\x40", 3)),
       "no status before it"},
      {"an event cut off", header(0, 1, 48) + track(std::string("\x00\x90\x3c", 3)), "cut off"},
      {"a meta event of huge length",
       header(0, 1, 48) + track(std::string("\x00\xff\x01\x8f\xff\xff\x7f", 7) + "abc"),
       "bytes where"},
      {"a delta of five bytes",
       header(0, 1, 48) + track(std::string("\x81\x81\x81\x81\x01\x90", 6)), "longer than four"},
      {"tempo 0", header(0, 1, 48) + track(std::string("\x00\xff\x51\x03\x00\x00\x00", 7) + kNote),
       "tempo of 0"},
      {"no notes", header(0, 1, 48) + track(kEnd), "no notes"},
  };
  for (const Damaged& c : cases) {
    TempDir dir("mid2nvs-damaged");
    write_file(dir.path() / "in.mid", c.bytes);
    const ProcessResult run = run_in(dir.path(), MID2NVS_BINARY, {"in.mid"});
    EXPECT_EQ(run.exit_code, 3) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << c.what;
  }
}

// --- Names ---------------------------------------------------------------

TEST(Mid2nvsNames, ReplacesOnlyItsOwnFilesUnlessForced) {
  TempDir dir("mid2nvs-names");
  write_file(dir.path() / "song.NVS", "C D E");  // someone's own source
  write_file(dir.path() / "in.NVS", "C4 D4 |");
  ASSERT_EQ(run_in(dir.path(), NVS2MID_BINARY, {"-q", "-o", "song.mid", "in.NVS"}).exit_code, 0);
  ProcessResult run = run_in(dir.path(), MID2NVS_BINARY, {"song.mid"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("won't overwrite song.NVS: it is not a NUVOR source that mid2nvs wrote"),
            std::string::npos)
      << run.err;
  run = run_in(dir.path(), MID2NVS_BINARY, {"--force", "song.mid"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("mid2nvs: wrote song.NVS ("), std::string::npos) << run.err;
  run = run_in(dir.path(), MID2NVS_BINARY, {"-q", "song.mid"});  // its own file now
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  run = run_in(dir.path(), MID2NVS_BINARY, {"-o", "song.mid", "song.mid"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("won't overwrite the source song.mid"), std::string::npos) << run.err;
  EXPECT_EQ(run_in(dir.path(), MID2NVS_BINARY, {"--grid", "x", "song.mid"}).exit_code, 2);
  EXPECT_EQ(run_in(dir.path(), MID2NVS_BINARY, {}).exit_code, 2);
}

// --- Played files --------------------------------------------------------

// Onsets and lengths moved by up to the jitter, either way.
TEST(Mid2nvsPlayed, JitteredOnsetsComeBackAsWritten) {
  const std::vector<bench::Played> written = bench::jitter_tune(48, 5);
  std::printf("jitter sweep (%zu notes at 120 a minute): ", written.size());
  for (const int jitter_ms : {0, 10, 20, 30, 40}) {
    TempDir dir("mid2nvs-played");
    write_file(dir.path() / "in.mid", bench::played_midi(bench::jittered(written, jitter_ms)));
    import_and_export(dir.path(), "");
    const MidiContent back = read_midi(dir.path() / "back.mid");
    std::vector<std::pair<int, std::int64_t>> heard;
    for (const Heard& n : back.notes) heard.emplace_back(n.pitch, n.onset * 48 / back.per_quarter);
    const double share = bench::exact_share(written, heard);
    if (jitter_ms == 0) {
      // A triplet has two onsets off the sixteenths; each is written {...}4.
      const auto off = std::count_if(written.begin(), written.end(), [](const bench::Played& n) {
        return std::llround(n.onset * 96) % 12 != 0;
      });
      const std::string text = read_text(dir.path() / "in.NVS");
      EXPECT_EQ(std::count(text.begin(), text.end(), '{'), off / 2) << text;
    }
    std::printf("±%d ms %.1f %%  ", jitter_ms, 100 * share);
    // At 120 a minute a sixteenth and a triplet eighth lie 4 ticks (42 ms)
    // apart, so at ±40 ms single onsets look alike; the beat's onsets
    // together still tell them apart.
    EXPECT_GE(share, 0.99) << "jitter " << jitter_ms << " ms";
  }
  std::printf("\n");
}

// A played triplet is written as a tuplet at its first note's velocity
// (a source sets none inside the braces); the next note takes its own.
TEST(Mid2nvsPlayed, ATripletOfUnevenVelocitiesIsOneTuplet) {
  const std::vector<bench::Played> played = {{60, 0.010, 0.15, 72},
                                             {62, 1 / 6.0 - 0.015, 0.15, 96},
                                             {64, 2 / 6.0 + 0.020, 0.15, 80},
                                             {65, 0.5, 0.45, 80}};
  TempDir dir("mid2nvs-played-triplet");
  write_file(dir.path() / "in.mid", bench::played_midi(played));
  import_and_export(dir.path(), "");
  const std::string text = read_text(dir.path() / "in.NVS");
  EXPECT_NE(text.find("V9 {CDE}4 V10 F4"), std::string::npos) << text;
}

// --- MuseScore's demo scores ---------------------------------------------

TEST(Mid2nvsMuseScore, DemoScoresImportAndPlayTheSameNotesWithinTheGrid) {
  const fs::path demos = "/usr/share/mscore3-3.2/demos";
  if (!fs::exists("/usr/bin/mscore3") || !fs::exists("/usr/bin/xvfb-run") || !fs::exists(demos)) {
    GTEST_SKIP() << "MuseScore 3 (mscore3, xvfb-run, musescore3-common) is not installed";
  }
  for (const char* score : {"Fugue_1.mscx", "Brassed_Up.mscx", "Dynamic_Strings.mscx",
                            "Unclaimed_Gift.mscx", "Reunion.mscz"}) {
    TempDir dir("mid2nvs-musescore");
    ProcessOptions export_options;
    export_options.args = {"-a", "/usr/bin/mscore3", "-o", (dir.path() / "in.mid").string(),
                           (demos / score).string()};
    export_options.timeout = std::chrono::seconds(120);
    const ProcessResult exported = run_process("/usr/bin/xvfb-run", export_options);
    if (!fs::exists(dir.path() / "in.mid")) {
      ADD_FAILURE() << score << " did not export: " << exported.err;
      continue;
    }
    import_and_export(dir.path(), "");
    const MidiContent before = read_midi(dir.path() / "in.mid");
    const MidiContent after = read_midi(dir.path() / "back.mid");
    // Every pitch sounds as often, and each onset lies within a 32nd of a
    // quarter-note grid's step of one of the same pitch.
    std::map<int, std::vector<double>> heard;
    for (const Heard& n : after.notes)
      heard[n.pitch].push_back(double(n.onset) / after.per_quarter);
    std::size_t near = 0;
    for (const Heard& n : before.notes) {
      const double at = double(n.onset) / before.per_quarter;
      const auto& same = heard[n.pitch];
      if (std::any_of(same.begin(), same.end(),
                      [&](double t) { return std::abs(t - at) <= 0.126; }))
        ++near;
    }
    EXPECT_GE(near * 100, before.notes.size() * 99)
        << score << ": " << near << " of " << before.notes.size();
    EXPECT_LE(after.notes.size(), before.notes.size()) << score;
    EXPECT_GE(after.notes.size() * 100, before.notes.size() * 97) << score;
  }
}

}  // namespace
}  // namespace nuvor::testing
