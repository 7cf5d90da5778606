// nvs2mid against what a careful tester tries: files of other programs in
// the way, memory running out at every step of a run, the sound libraries
// failing, a sound file past 4 GiB, bytes that are not UTF-8, a piece file
// from someone else that names files outside its folder, and the small
// ways a run could say one thing and do another.
#ifdef NVS2MID_BINARY

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/run_process.hpp"
#include "support/sanitized.hpp"

namespace nuvor::testing {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::optional<std::string>>;

constexpr const char* kSmallSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

ProcessResult nvs2mid(const TempDir& dir, std::vector<std::string> args, Env env = {}) {
  ProcessResult r = run_in_dir(dir.path(), NVS2MID_BINARY, std::move(args), std::move(env));
  EXPECT_FALSE(r.timed_out);
  return r;
}

Env with_fault(const std::string& fault, const char* shim) {
  return {
      {"NUVOR_FAULT", fault}, {"LD_PRELOAD", shim}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
}

// A Standard MIDI File's bytes: a header and tracks of just an end.
std::string midi_file(int format, int tracks, const std::string& first_track_events = {}) {
  std::string file("MThd\0\0\0\6", 8);
  file += static_cast<char>(0);
  file += static_cast<char>(format);
  file += static_cast<char>(tracks >> 8);
  file += static_cast<char>(tracks & 0xFF);
  file += std::string("\0\x60", 2);
  for (int track = 0; track < tracks; ++track) {
    const std::string body =
        (track == 0 ? first_track_events : std::string()) + std::string("\0\xFF\x2F\0", 4);
    file += "MTrk";
    file += std::string(3, '\0');
    file += static_cast<char>(body.size());
    file += body;
  }
  return file;
}

// --- Files of other programs ---------------------------------------------

struct ForeignFile {
  const char* name;
  std::string bytes;
};

// A five-track file made elsewhere and a format 0 export that names another
// program in a text event are neither replaced without --force; a file that
// nvs2mid wrote carries its mark and is.
TEST(Nvs2midMark, OnlyMarkedFilesAreReplacedWithoutForce) {
  const std::string sequencer_text = std::string("\0\xFF\x01\x0C", 4) + "Other Seq v2";
  const ForeignFile foreign[] = {
      {"five_tracks", midi_file(1, 5)},
      {"format_0_with_a_text", midi_file(0, 1, sequencer_text)},
      {"format_0_of_an_older_nvs2mid",
       midi_file(0, 1, std::string("\0\xFF\x51\x03\x07\xA1\x20", 7))},
  };
  for (const ForeignFile& file : foreign) {
    SCOPED_TRACE(file.name);
    TempDir dir("nvs2mid-mark");
    dir.write("s.NVS", "C D E");
    dir.write("u1_5.mid", file.bytes);
    const ProcessResult refused = nvs2mid(dir, {"-o", "u1_5.mid", "s.NVS"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("won't overwrite u1_5.mid: it is not a MIDI file that nvs2mid "
                               "wrote (--force replaces it)"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(read_file(dir / "u1_5.mid"), file.bytes);
    EXPECT_EQ(nvs2mid(dir, {"--force", "-q", "-o", "u1_5.mid", "s.NVS"}).exit_code, 0);
    // Now nvs2mid's own: replaced by the next run as it is.
    dir.write("s.NVS", "G A B");
    EXPECT_EQ(nvs2mid(dir, {"-q", "-o", "u1_5.mid", "s.NVS"}).exit_code, 0);
  }
  // A piece's format 1 file carries the mark in its first track.
  TempDir dir("nvs2mid-mark");
  dir.write("a.NVS", "C D");
  dir.write("b.NVS", "E F");
  dir.write("p.piece", "part a.NVS\npart b.NVS\n");
  ASSERT_EQ(nvs2mid(dir, {"-q", "p.piece"}).exit_code, 0);
  const ProcessResult again = nvs2mid(dir, {"-q", "p.piece"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
}

// --- All or none when memory runs out --------------------------------------

struct Versions {
  std::map<std::string, std::string> old_files;
  std::map<std::string, std::string> new_files;
};

// The outputs of `args` written from `old_source`, then from `new_source`.
Versions both_versions(const std::vector<std::string>& args, const std::string& old_source,
                       const std::string& new_source, const std::vector<std::string>& names) {
  Versions versions;
  using Files = std::map<std::string, std::string>;
  const std::pair<const std::string*, Files*> runs[] = {{&old_source, &versions.old_files},
                                                        {&new_source, &versions.new_files}};
  for (const auto& [source, files] : runs) {
    TempDir dir("nvs2mid-versions");
    dir.write("s.NVS", *source);
    const ProcessResult run = nvs2mid(dir, args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    for (const std::string& name : names) (*files)[name] = read_file(dir / name).value_or("");
  }
  return versions;
}

// Each allocation of a run with several outputs fails in turn. After every
// run the folder holds the old outputs or the new ones, all of them alike,
// and nothing else; a run that put every new one in place ends with 0.
void sweep_allocations(const std::vector<std::string>& args,
                       const std::vector<std::string>& names) {
  const std::string old_source = "T90 \"old\" C D E F | G A B > C |";
  const std::string new_source = "T150 \"new\" E G > C < G | E1 |";
  const Versions versions = both_versions(args, old_source, new_source, names);
  int failures = 0;
  int clean_in_a_row = 0;
  for (int nth = 1; nth <= 2000 && clean_in_a_row < 40; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    TempDir dir("nvs2mid-sweep");
    dir.write("s.NVS", new_source);
    for (const auto& [name, bytes] : versions.old_files) dir.write(name, bytes);
    const std::set<std::string> before = dir.entries();
    const ProcessResult r = nvs2mid(
        dir, args, with_fault("malloc:" + std::to_string(nth) + ":ENOMEM", NUVOR_ALLOC_SHIM));
    ASSERT_TRUE(r.exited()) << "ended by signal " << r.term_signal;
    ASSERT_EQ(dir.entries(), before) << r.err;
    int old_count = 0;
    int new_count = 0;
    for (const std::string& name : names) {
      const std::optional<std::string> now = read_file(dir / name);
      old_count += now == versions.old_files.at(name) ? 1 : 0;
      new_count += now == versions.new_files.at(name) ? 1 : 0;
    }
    const int all = static_cast<int>(names.size());
    ASSERT_TRUE(old_count == all || new_count == all)
        << old_count << " old and " << new_count << " new: " << r.err;
    if (new_count == all) {
      EXPECT_EQ(r.exit_code, 0) << "every output is new, yet: " << r.err;
    } else {
      // Out of memory, or a temporary file the C library could not open
      // for want of it: said either way.
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_TRUE(r.err.starts_with("nvs2mid: ")) << r.err;
    }
    if (r.exit_code == 0 && r.err.empty()) {
      ++clean_in_a_row;
    } else {
      clean_in_a_row = 0;
      ++failures;
    }
  }
  EXPECT_GT(failures, 0) << "no allocation of the run was ever failed";
  EXPECT_EQ(clean_in_a_row, 40) << "the sweep did not reach the end of the run";
}

TEST(Nvs2midAllOrNone, FiveOutputsUnderEveryAllocationFailure) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer keeps malloc to itself";
  sweep_allocations(
      {"-q", "s", "-o", "m.mid", "-o", "m.svg", "-o", "m.json", "-o", "m.musicxml", "-o", "n.mid"},
      {"m.mid", "m.svg", "m.json", "m.musicxml", "n.mid"});
}

TEST(Nvs2midAllOrNone, OneOutputUnderEveryAllocationFailure) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer keeps malloc to itself";
  sweep_allocations({"-q", "s", "-o", "m.mid"}, {"m.mid"});
}

TEST(Nvs2midAllOrNone, APieceUnderEveryAllocationFailure) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer keeps malloc to itself";
  // The piece reads s.NVS and a second part that stays the same.
  const std::vector<std::string> names = {"p.mid", "p.svg", "p.musicxml"};
  const std::vector<std::string> args = {"-q", "p.piece", "-o", "p.mid",
                                         "-o", "p.svg",   "-o", "p.musicxml"};
  Versions versions;
  using Files = std::map<std::string, std::string>;
  const std::pair<const char*, Files*> runs[] = {{"C D E F", &versions.old_files},
                                                 {"G A B > C", &versions.new_files}};
  for (const auto& [source, files] : runs) {
    TempDir dir("nvs2mid-versions");
    dir.write("s.NVS", source);
    dir.write("bass.NVS", "O3 C1");
    dir.write("p.piece", "part s.NVS\npart bass.NVS\n");
    ASSERT_EQ(nvs2mid(dir, args).exit_code, 0);
    for (const std::string& name : names) (*files)[name] = *read_file(dir / name);
  }
  int clean_in_a_row = 0;
  for (int nth = 1; nth <= 2000 && clean_in_a_row < 40; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    TempDir dir("nvs2mid-sweep");
    dir.write("s.NVS", "G A B > C");
    dir.write("bass.NVS", "O3 C1");
    dir.write("p.piece", "part s.NVS\npart bass.NVS\n");
    for (const auto& [name, bytes] : versions.old_files) dir.write(name, bytes);
    const std::set<std::string> before = dir.entries();
    const ProcessResult r = nvs2mid(
        dir, args, with_fault("malloc:" + std::to_string(nth) + ":ENOMEM", NUVOR_ALLOC_SHIM));
    ASSERT_TRUE(r.exited()) << "ended by signal " << r.term_signal;
    ASSERT_EQ(dir.entries(), before) << r.err;
    bool all_old = true;
    bool all_new = true;
    for (const std::string& name : names) {
      const std::optional<std::string> now = read_file(dir / name);
      all_old = all_old && now == versions.old_files.at(name);
      all_new = all_new && now == versions.new_files.at(name);
    }
    ASSERT_TRUE(all_old || all_new) << r.err;
    EXPECT_EQ(r.exit_code, all_new ? 0 : 1) << r.err;
    clean_in_a_row = r.exit_code == 0 && r.err.empty() ? clean_in_a_row + 1 : 0;
  }
  EXPECT_EQ(clean_in_a_row, 40);
}

// --- The sound libraries failing -------------------------------------------

// Allocations fail in turn across a run that makes an Ogg Vorbis file: the
// failure may fall in FluidSynth, GLib, libsndfile or libvorbis, in the
// synthesiser's own process. nvs2mid is never taken down with it: it says
// what happened, and the old file stands, or the new one with status 0.
TEST(Nvs2midSoundProcess, FailuresInsideTheSoundLibrariesLeaveTheOldFile) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer keeps malloc to itself";
  if (!fs::exists(kSmallSoundFont)) GTEST_SKIP() << "no SoundFont";
  const std::vector<std::string> args = {
      "-q", "s", "-o", "w.ogg", "-o", "w.wav", "--soundfont", kSmallSoundFont, "--rate", "8000"};
  TempDir first("nvs2mid-sound");
  first.write("s.NVS", "C D");
  ASSERT_EQ(nvs2mid(first, args).exit_code, 0);
  const std::string old_ogg = *read_file(first / "w.ogg");
  const std::string old_wav = *read_file(first / "w.wav");
  int failures = 0;
  int replaced = 0;
  // Spread over the few thousand allocations of such a run.
  for (int nth = 1; nth <= 6000; nth += 53) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    TempDir dir("nvs2mid-sound");
    dir.write("s.NVS", "E F G");
    dir.write("w.ogg", old_ogg);
    dir.write("w.wav", old_wav);
    const std::set<std::string> before = dir.entries();
    const ProcessResult r = nvs2mid(
        dir, args, with_fault("malloc:" + std::to_string(nth) + ":ENOMEM", NUVOR_ALLOC_SHIM));
    ASSERT_TRUE(r.exited()) << "ended by signal " << r.term_signal << ": " << r.err;
    EXPECT_EQ(dir.entries(), before) << r.err;
    const bool ogg_old = read_file(dir / "w.ogg") == old_ogg;
    const bool wav_old = read_file(dir / "w.wav") == old_wav;
    if (r.exit_code == 0) {
      EXPECT_FALSE(ogg_old || wav_old);
      ++replaced;
    } else {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_TRUE(ogg_old && wav_old) << r.err;
      EXPECT_NE(r.err.find("nvs2mid: "), std::string::npos);
      ++failures;
    }
  }
  EXPECT_GT(failures, 0);
  EXPECT_GT(replaced, 0);
}

// --- A sound file past 4 GiB -----------------------------------------------

// Seven hours of silence at the slowest tempo: 4.3 GB of samples, written
// with holes for the silence (the fault shim's "holes"), so the test takes
// no disk. Past 4 GiB a WAV file's 32-bit sizes would wrap: the file is
// RF64, and sox reads all of it.
TEST(Nvs2midLargeSound, AWavFilePast4GiBIsRf64AndWhole) {
  if (kSanitized) GTEST_SKIP() << "minutes of silence through the sanitizer";
  if (!fs::exists(kSmallSoundFont)) GTEST_SKIP() << "no SoundFont";
  TempDir dir("nvs2mid-rf64");
  // T4: a quarter note of 15 s, a whole rest of 60 s; 410 of them, 24600 s.
  std::string source = "T4 ";
  for (int rest = 0; rest < 410; ++rest) source += "R1 ";
  dir.write("long.NVS", source);
  const ProcessResult r = nvs2mid(dir, {"long", "-o", "long.wav", "--soundfont", kSmallSoundFont},
                                  with_fault("write:1:holes", NUVOR_FAULT_SHIM));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string head(12, '\0');
  std::ifstream(dir / "long.wav", std::ios::binary).read(head.data(), 12);
  EXPECT_EQ(head.substr(0, 4), "RF64");
  EXPECT_EQ(head.substr(8, 4), "WAVE");
  // libsndfile reads the header (sox would read all 4 GB to count them)
  // and reaches the last frame.
  SF_INFO info{};
  SNDFILE* in = sf_open((dir / "long.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(in, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 2);
  // 24600 s at 44100 frames a second, with at most the 3 s tail after it.
  const long long frames = info.frames;
  EXPECT_GE(frames, 24600LL * 44100);
  EXPECT_LE(frames, 24603LL * 44100);
  short last[2] = {1, 1};
  EXPECT_EQ(sf_seek(in, info.frames - 1, SEEK_SET), info.frames - 1);
  EXPECT_EQ(sf_readf_short(in, last, 1), 1);
  EXPECT_EQ(last[0], 0);
  sf_close(in);
  // The file holds every frame: 4 bytes each, after the header.
  const auto size = static_cast<long long>(fs::file_size(dir / "long.wav"));
  EXPECT_GT(size, 4LL * 1024 * 1024 * 1024);
  EXPECT_GE(size, frames * 4);
  EXPECT_LE(size, frames * 4 + 4096);
  // A short one stays a plain RIFF WAVE file.
  dir.write("short.NVS", "C");
  ASSERT_EQ(
      nvs2mid(dir, {"-q", "short", "-o", "short.wav", "--soundfont", kSmallSoundFont}).exit_code,
      0);
  EXPECT_EQ(read_file(dir / "short.wav")->substr(0, 4), "RIFF");
}

// --- Bytes that are not UTF-8 ----------------------------------------------

// python3's json module, reading as a strict UTF-8 decoder does, prints each
// line's text fields: what a strict consumer makes of the file.
std::string json_texts(const fs::path& file) {
  ProcessOptions options;
  options.args = {"-c",
                  "import json,sys\n"
                  "for line in open(sys.argv[1], encoding='utf-8', errors='strict'):\n"
                  "  o = json.loads(line)\n"
                  "  if 'text' in o: print(ascii(o['text']), o.get('bytes'))\n",
                  file.string()};
  const ProcessResult r = run_process("/usr/bin/python3", options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(Nvs2midText, EventListStaysValidJsonAndKeepsTheExactBytes) {
  TempDir dir("nvs2mid-utf8");
  // A stray 0xFF, a euro sign, a lead byte with no continuation, an
  // overlong slash (C0 AF); then plain text with a control character.
  dir.write("s.NVS", std::string("\"a\xFF\xE2\x82\xAC\xC3\" C \"\xC0\xAF\" D \"x\x01y\" E"));
  const ProcessResult r = nvs2mid(dir, {"-q", "s", "-o", "s.json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(json_texts(dir / "s.json"),
            "'a\\ufffd\\u20ac\\ufffd' 61ffe282acc3\n"
            "'\\ufffd\\ufffd' c0af\n"
            "'x\\x01y' None\n");
}

TEST(Nvs2midText, RollOfAPieceWithInvalidNamesIsWellFormed) {
  TempDir dir("nvs2mid-utf8");
  dir.write("a.NVS", "C D");
  dir.write("p.piece", std::string("piece Odd\xFF Name\npart a.NVS name=\"bad\xC3\x28 & <x>\"\n"));
  const ProcessResult r = nvs2mid(dir, {"-q", "p.piece", "-o", "p.svg"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ProcessOptions lint;
  lint.args = {"--noout", (dir / "p.svg").string()};
  const ProcessResult checked = run_process("/usr/bin/xmllint", lint);
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  EXPECT_EQ(checked.err, "");
  EXPECT_NE(read_file(dir / "p.svg")->find("bad\xEF\xBF\xBD( &amp; &lt;x&gt;"), std::string::npos);
}

TEST(Nvs2midText, MessagesShowControlBytesEscaped) {
  TempDir dir("nvs2mid-utf8");
  dir.write("p.piece", std::string("part a") + '\0' + "b\x1B[2J.NVS\n");
  const ProcessResult r = nvs2mid(dir, {"-q", "p.piece"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.find('\0'), std::string::npos);
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
  EXPECT_NE(r.err.find("a\\x00b\\x1b[2J.NVS"), std::string::npos) << r.err;
  // A file name of the command line, in nvs2mid's own messages.
  dir.write("s.NVS", "C");
  const ProcessResult named = nvs2mid(dir, {"s", "-o", "no\x1B[2J\x07/such.mid"});
  EXPECT_EQ(named.exit_code, 1);
  EXPECT_NE(named.err.find("can't open no\\x1b[2J\\x07/such.mid for output"), std::string::npos)
      << named.err;
  const ProcessResult refused = nvs2mid(dir, {"s", "-o", "x\x1B[2J.xyz"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("x\\x1b[2J.xyz"), std::string::npos) << refused.err;
}

// --- A piece file from someone else ----------------------------------------

struct PlaceCase {
  const char* name;
  const char* part;                  // the part line's source
  std::vector<std::string> options;  // before the piece file
  bool allowed;
};

class Nvs2midPartPlaces : public ::testing::TestWithParam<PlaceCase> {};

// The piece file in work/, a private file beside it in private/, a shared
// folder of parts in shared/.
TEST_P(Nvs2midPartPlaces, OnlyTheFolderAndBelowUnlessAllowed) {
  const PlaceCase& c = GetParam();
  TempDir dir("nvs2mid-places");
  dir.write("private/secret.NVS", "\"secret words\" C D");
  dir.write("shared/bass.NVS", "O3 C1");
  dir.write("work/tune.NVS", "C D E");
  dir.write("work/sub/inner.NVS", "G A");
  fs::create_symlink("../private/secret.NVS", dir / "work/out-link.NVS");
  fs::create_symlink("sub/inner.NVS", dir / "work/in-link.NVS");
  std::string part = c.part;
  if (part.starts_with("ABS")) part = (dir / "private/secret.NVS").string();
  dir.write("work/p.piece", "part tune.NVS\npart " + part + "\n");
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"work/p.piece", "-o", "work/p.mid"});
  const ProcessResult r = nvs2mid(dir, args);
  if (c.allowed) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "work/p.mid"));
    return;
  }
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("work/p.piece:2: the source "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("lies outside the piece file's folder"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--parts-from DIR"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "work/p.mid"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Nvs2midPartPlaces,
    ::testing::Values(
        PlaceCase{"beside_it", "sub/inner.NVS", {}, true},
        PlaceCase{"a_link_within", "in-link.NVS", {}, true},
        PlaceCase{"dot_dot_that_stays", "sub/../tune.NVS", {}, true},
        PlaceCase{"dot_dot_out", "../private/secret.NVS", {}, false},
        PlaceCase{"absolute", "ABS", {}, false}, PlaceCase{"a_link_out", "out-link.NVS", {}, false},
        PlaceCase{"allowed_folder", "../shared/bass.NVS", {"--parts-from", "shared"}, true},
        PlaceCase{
            "another_folder_allowed", "../private/secret.NVS", {"--parts-from", "shared"}, false},
        PlaceCase{
            "a_link_into_an_allowed_folder", "out-link.NVS", {"--parts-from", "private"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The smaller ones ------------------------------------------------------

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* err_has;
};

class Nvs2midRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each is refused with its reason and the status --help gives, and nothing
// is written.
TEST_P(Nvs2midRefusal, SaysWhyAndWritesNothing) {
  const RefusalCase& c = GetParam();
  TempDir dir("nvs2mid-refusal");
  dir.write("s.NVS", "C D E");
  dir.write("big.piece", "part s.NVS\n" + std::string(1 << 20, '#'));
  ASSERT_EQ(::mkfifo((dir / "fifo.piece").c_str(), 0600), 0);
  std::string many;
  for (int part = 0; part < 65535; ++part) many += "part s drums\n";
  dir.write("many.piece", many);
  const std::set<std::string> before = dir.entries();
  const ProcessResult r = nvs2mid(dir, c.args);
  EXPECT_EQ(r.exit_code, c.status) << r.err;
  EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
  EXPECT_EQ(dir.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Nvs2midRefusal,
    ::testing::Values(
        RefusalCase{"a_later_roll_picture",
                    {"s", "-o", "r.svg", "-o", "r-2.svg"},
                    2,
                    "-o r-2.svg stands where picture 2 of the piano roll r.svg would go"},
        RefusalCase{"a_later_roll_picture_spelled_otherwise",
                    {"s", "-o", "./r.svg", "-o", "r-17.svg"},
                    2,
                    "picture 17 of the piano roll ./r.svg"},
        RefusalCase{"a_piece_file_too_long",
                    {"big.piece"},
                    1,
                    "can't open big.piece for input: a piece file holds at most 1 MiB"},
        RefusalCase{"a_piece_file_that_is_missing",
                    {"gone.piece"},
                    1,
                    "can't open gone.piece for input: No such file or directory"},
        RefusalCase{"a_piece_file_that_is_a_fifo",
                    {"fifo.piece"},
                    1,
                    "can't open fifo.piece for input: it is not a regular file"},
        RefusalCase{"too_many_parts",
                    {"many.piece"},
                    2,
                    "many.piece:65535: a piece holds at most 65534 parts"},
        RefusalCase{"an_unknown_instrument",
                    {"s", "-o", "s.wav", "--instrument", "999"},
                    2,
                    "unknown instrument 999"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose head can't be read is not taken for another program's.
TEST(Nvs2midOutputs, AHeadThatCantBeReadGivesItsReason) {
  TempDir dir("nvs2mid-head");
  dir.write("s.NVS", "C");
  dir.write("s.json", "{\"format\":\"nuvor-events\"}\n");
  // The only file read before the compile is the output's head.
  const ProcessResult r =
      nvs2mid(dir, {"s", "-o", "s.json"}, with_fault("read:1:EIO", NUVOR_FAULT_SHIM));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("can't read s.json to see whether nvs2mid wrote it: Input/output error"),
            std::string::npos)
      << r.err;
}

TEST(Nvs2midOutputs, SetIdBitsAreNeverCopied) {
  TempDir dir("nvs2mid-modes");
  dir.write("s.NVS", "C");
  ASSERT_EQ(nvs2mid(dir, {"-q", "s"}).exit_code, 0);
  ASSERT_EQ(::chmod((dir / "s.mid").c_str(), 06755), 0);
  ASSERT_EQ(nvs2mid(dir, {"-q", "s"}).exit_code, 0);
  struct stat info;
  ASSERT_EQ(::stat((dir / "s.mid").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// Files of a run killed outright, named as nvs2mid names its new files and
// second names: those of a process that is gone are removed by the next
// run that writes there; those of a live one, and other names, stay.
TEST(Nvs2midOutputs, LeftoversOfAKilledRunAreRemovedByTheNext) {
  TempDir dir("nvs2mid-leftovers");
  dir.write("s.NVS", "C");
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getpid());
  dir.write(".s.mid.new-" + dead + "-a1b2c3", "half a file");
  dir.write(".other.svg.old-" + dead + "-zz0099", "a second name");
  dir.write(".s.mid.new-" + alive + "-a1b2c3", "being written");
  dir.write(".s.mid.new-" + dead + "-A1B2C3", "not of our naming");
  dir.write(".notes.new-" + dead, "not of our naming");
  ASSERT_EQ(nvs2mid(dir, {"-q", "s"}).exit_code, 0);
  EXPECT_EQ(dir.entries(),
            (std::set<std::string>{"s.NVS", "s.mid", ".s.mid.new-" + alive + "-a1b2c3",
                                   ".s.mid.new-" + dead + "-A1B2C3", ".notes.new-" + dead}));
}

// Unnamed temporary files go where TMPDIR says: a page keeps its source's
// text in one.
TEST(Nvs2midOutputs, TemporaryFilesGoWhereTmpdirSays) {
  TempDir dir("nvs2mid-tmpdir");
  dir.write("s.NVS", "C D");
  const ProcessResult nowhere =
      nvs2mid(dir, {"-q", "s", "-o", "s.html"}, {{"TMPDIR", (dir / "no-such-folder").string()}});
  EXPECT_EQ(nowhere.exit_code, 1);
  EXPECT_NE(nowhere.err.find("temporary file"), std::string::npos) << nowhere.err;
  fs::create_directory(dir / "tmp");
  EXPECT_EQ(
      nvs2mid(dir, {"-q", "s", "-o", "s.html"}, {{"TMPDIR", (dir / "tmp").string()}}).exit_code, 0);
}

// Two runs on one group of outputs take turns at their renames: while
// another holds the folder's lock, a run's new files stay unnamed; once it
// lets go, they all take their places together.
TEST(Nvs2midOutputs, RunsTakeTurnsAtTheirRenames) {
  TempDir dir("nvs2mid-lock");
  dir.write("s.NVS", "C D E");
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  ProcessResult r;
  std::thread run([&] { r = nvs2mid(dir, {"-q", "s", "-o", "a.mid", "-o", "a.json"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(fs::exists(dir / "a.mid"));
  EXPECT_FALSE(fs::exists(dir / "a.json"));
  ::flock(folder, LOCK_UN);
  run.join();
  ::close(folder);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "a.mid"));
  EXPECT_TRUE(fs::exists(dir / "a.json"));
}

// A file that may be written in a folder that may not is rewritten where it
// stands (the one output that is not all-or-none). Run as a user the
// folder's permissions hold for: root passes them by.
TEST(Nvs2midOutputs, AWritableFileInAReadOnlyFolderIsRewritten) {
  TempDir dir("nvs2mid-readonly");
  fs::create_directory(dir / "ro");
  dir.write("ro/s.NVS", "C D E");
  dir.write("ro/s.mid", "");
  ASSERT_EQ(::chmod((dir / "ro/s.mid").c_str(), 0666), 0);
  ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  std::string program = NVS2MID_BINARY;
  std::vector<std::string> args = {"-q", "ro/s.NVS"};
  if (::geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to drop root";
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  ProcessOptions options;
  options.args = args;
  options.cwd = dir.path();
  options.env = {{"DEV", std::nullopt}, {"DBG", std::nullopt}};
  const ProcessResult r = run_process(program, options);
  ::chmod((dir / "ro").c_str(), 0755);
  if (r.exit_code != 0 && r.err.find("Permission denied") != std::string::npos &&
      r.err.find("s.NVS") != std::string::npos)
    GTEST_SKIP() << "the unprivileged user can't reach the test folder: " << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir / "ro/s.mid")->substr(0, 4), "MThd");
  EXPECT_EQ(dir.entries("ro"), (std::set<std::string>{"s.NVS", "s.mid"}));
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
