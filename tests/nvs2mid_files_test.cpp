// nvs2mid's files: one reading of the source (so standard input and pipes
// serve), the outputs of a source replaced together or not at all, faults
// injected into its system calls (tests/support/fault_shim.cpp), outputs
// that are one file however spelled, and messages that say why.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/midi_events.hpp"
#include "support/run_process.hpp"
#include "support/sanitized.hpp"

namespace nuvor::testing {
namespace {

namespace fs = std::filesystem;

// Old outputs, taken for nvs2mid's own (--force is given anyway).
const std::string kOldMidi = "MThd old MIDI file";
// This text has no SVG about it, so a run given the same output name replaces it on the strength
// of --force, and any run that fails must leave exactly these bytes behind.
const std::string kOldSvg = "an old picture";

// A source whose name looks like an output.
const std::string kTune = "G A B";

// The loop adds 400 bars of 18 bytes to a 13-byte opening, 7213 bytes in all. The text is the same
// at each call, so outputs of separate runs can be compared byte for byte. The > and < in a bar
// cancel out, so the bars don't drift in pitch.
std::string piece() {
  std::string source = "T100 \"Waltz\" ";
  for (int bar = 0; bar < 400; ++bar) source += "C8 E G > C < E4 |\n";
  return source;
}

// Runs the program inside dir, so relative names in args and in the expected messages refer to
// that folder. With an empty fault the shim argument is ignored and nothing is preloaded. A
// timeout is recorded as a failure but doesn't stop the caller, which still gets the result to
// examine.
ProcessResult run_nvs2mid(const fs::path& dir, std::vector<std::string> args,
                          const std::string& fault = "", const char* shim = NUVOR_FAULT_SHIM,
                          std::string stdin_data = "") {
  ProcessOptions options;
  options.args = std::move(args);
  options.cwd = dir;
  options.stdin_data = std::move(stdin_data);
  options.env = {{"DEV", std::nullopt}, {"DBG", std::nullopt}};
  // LD_PRELOAD has the loader take the shim's functions ahead of the C library's, and NUVOR_FAULT
  // tells the shim which call to spoil. AddressSanitizer normally refuses to start when another
  // library comes before its runtime, so its link order check has to be off for a preloaded run.
  if (!fault.empty()) {
    options.env["NUVOR_FAULT"] = fault;
    options.env["LD_PRELOAD"] = shim;
    options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  }
  ProcessResult r = run_process(NVS2MID_BINARY, options);
  EXPECT_FALSE(r.timed_out);
  return r;
}

// What a run without faults writes, to compare with.
struct Written {
  // Both strings hold raw file bytes. An output that couldn't be read is an empty string here, so
  // comparing a real output with it fails.
  std::string midi;
  std::string svg;
};
// Compiles the source in a folder of its own, where no old outputs stand in the way, and hands
// back the bytes after the folder's work is done. The status is checked with EXPECT because a
// fatal ASSERT can't be used in a function that returns a value.
Written clean_outputs(const std::string& source) {
  TempDir dir("nvs2mid-clean");
  dir.write("song.NVS", source);
  const ProcessResult r = run_nvs2mid(dir.path(), {"-q", "song", "-o", "a.mid", "-o", "a.svg"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return {read_file(dir / "a.mid").value_or(""), read_file(dir / "a.svg").value_or("")};
}

// What a faulty run must leave on disk. kKilled differs from kOldKept only in how the end of the
// run is checked, by signal instead of exit status; in both cases the two old files must survive.
enum class Outcome { kOldKept, kNewWritten, kKilled };

// One row of the fault table: what is injected, how the run must end, and what it must say.
struct Fault {
  const char* what;
  // Read as call, count and effect: "write:3:ENOSPC" makes the third write fail with a full disk.
  // A descriptor may follow the call, so "write@2:1:EIO" hits the first write to standard error
  // alone.
  std::string fault;
  Outcome outcome;
  std::vector<std::string> said;  // texts standard error holds
  // For a killed run this is compared with the terminating signal, such as SIGTERM; otherwise with
  // the exit status, 0 or 1.
  int status;                     // or the signal, when killed
};

// The rows differ in how far the run gets before it is hit. A short write isn't an error: the rest
// must still be written and the status stays 0. When standard error fails, both new files stand
// but the status is 1, and no text can be expected. Rows ending in a signal expect no text either.
const Fault kFaults[] = {
    {"first read fails",
     "read:1:EIO",
     Outcome::kOldKept,
     {"can't read song.NVS: Input/output error"},
     1},
    {"read fails mid-source",
     "read:2:EIO",
     Outcome::kOldKept,
     {"can't read song.NVS: Input/output error"},
     1},
    {"source cut short while read",
     "read:1:eof",
     Outcome::kOldKept,
     {"can't read song.NVS: it was cut short while it was read"},
     1},
    {"disk full",
     "write:1:ENOSPC",
     Outcome::kOldKept,
     {"can't write song.mid: No space left on device"},
     1},
    {"disk full later", "write:3:ENOSPC", Outcome::kOldKept, {"No space left on device"}, 1},
    {"I/O error on the first close",
     "close:1:EIO",
     Outcome::kOldKept,
     {"can't write", "Input/output error"},
     1},
    {"I/O error on the second close",
     "close:2:EIO",
     Outcome::kOldKept,
     {"can't write", "Input/output error"},
     1},
    {"short writes",
     "write:1:short",
     Outcome::kNewWritten,
     {"wrote song.mid", "wrote song.svg"},
     0},
    {"SIGTERM mid-run", "write:2:SIGTERM", Outcome::kKilled, {}, SIGTERM},
    {"SIGINT mid-run", "write:2:SIGINT", Outcome::kKilled, {}, SIGINT},
    {"SIGHUP mid-run", "write:1:SIGHUP", Outcome::kKilled, {}, SIGHUP},
    {"standard error fails", "write@2:1:EIO", Outcome::kNewWritten, {}, 1},
};

// The table's tests run under the name Table/Nvs2midFault, which keeps them in a suite apart from
// the plain TESTs that also use Nvs2midFault.
class Nvs2midFault : public ::testing::TestWithParam<Fault> {};

// Both outputs exist before the run, so each row can tell old from new by content, and a mix of
// one old and one new file fails whichever outcome the row names.
TEST_P(Nvs2midFault, LeavesBothOldOutputsOrBothNewOnes) {
  const Fault& f = GetParam();
  const std::string source = piece();
  TempDir dir("nvs2mid-fault");
  dir.write("song.NVS", source);
  dir.write("song.mid", kOldMidi);
  dir.write("song.svg", kOldSvg);
  // The folder already holds all three names, so its listing must be unchanged even after a
  // successful run. Any extra name is a temporary file that wasn't removed, which also has to hold
  // when a signal ends the run.
  const auto before = dir.entries();
  const ProcessResult r =
      run_nvs2mid(dir.path(), {"--force", "song", "-o", "song.mid", "-o", "song.svg"}, f.fault);
  if (f.outcome == Outcome::kKilled) {
    EXPECT_EQ(r.term_signal, f.status);
  } else {
    EXPECT_EQ(r.exit_code, f.status) << r.err;
  }
  // Each text is looked for on its own, so the order and the wording between them are free. An
  // empty list checks nothing.
  for (const std::string& text : f.said) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
  EXPECT_EQ(dir.entries(), before) << "a new file was left behind";
  // The expected bytes come from a second, undisturbed run on the same source. This is what shows
  // that a run with short writes lost or repeated nothing.
  if (f.outcome == Outcome::kNewWritten) {
    const Written clean = clean_outputs(source);
    EXPECT_EQ(read_file(dir / "song.mid"), clean.midi);
    EXPECT_EQ(read_file(dir / "song.svg"), clean.svg);
  } else {
    // Killed runs come here too. A missing file fails the comparison as well, because an empty
    // optional never equals a string.
    EXPECT_EQ(read_file(dir / "song.mid"), kOldMidi);
    EXPECT_EQ(read_file(dir / "song.svg"), kOldSvg);
  }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// "I/O error on the first close" becomes I_O_error_on_the_first_close, so two rows may not differ
// in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Table, Nvs2midFault, ::testing::ValuesIn(kFaults), [](const auto& info) {
  std::string name;
  for (char c : std::string(info.param.what)) {
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
});

// The fault is tied to descriptor 1, so reading the source and writing messages work as usual and
// the message can reach standard error.
TEST(Nvs2midFault, StandardOutputThatFailsIsAFileError) {
  TempDir dir("nvs2mid-stdout");
  dir.write("song.NVS", "C D E");
  const ProcessResult r =
      run_nvs2mid(dir.path(), {"song", "-o", "-", "--format", "midi"}, "write@1:1:EIO");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("can't write standard output: Input/output error"), std::string::npos)
      << r.err;
}

// Fails one allocation per run, first the 1st, then the 2nd, up to the 60th, so that the shortage
// strikes at a different point each time. Each run gets a new folder, since an earlier one may
// have replaced song.mid.
TEST(Nvs2midFault, FailedAllocationsGiveAMessageNeverAnAbort) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer keeps malloc to itself";
  const std::string source = "C D E F | G A B > C";
  const Written clean = clean_outputs(source);
  int failures = 0;
  for (int nth = 1; nth <= 60; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    TempDir dir("nvs2mid-alloc");
    dir.write("song.NVS", source);
    dir.write("song.mid", kOldMidi);
    const auto before = dir.entries();
    const ProcessResult r =
        run_nvs2mid(dir.path(), {"--force", "-q", "song"},
                    "malloc:" + std::to_string(nth) + ":ENOMEM", NUVOR_ALLOC_SHIM);
    // A crash or abort ends the whole test here, because the exit status checked below means
    // nothing for a process ended by a signal.
    ASSERT_TRUE(r.exited()) << "ended by signal " << r.term_signal;
    EXPECT_EQ(dir.entries(), before);
    // Success is allowed: the run may have coped with the failed allocation or ended before
    // reaching that count. Only runs that report failure are held to the message and the file
    // check.
    if (r.exit_code == 0) continue;
    ++failures;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("out of memory"), std::string::npos) << r.err;
    // Memory may run out after the files are in place (naming them).
    const auto midi = read_file(dir / "song.mid");
    EXPECT_TRUE(midi == kOldMidi || midi == clean.midi);
  }
  // Without this the test would pass with a shim that had no effect, since each run would then
  // succeed and skip the checks on the message.
  EXPECT_GT(failures, 0);
}

// A long source's hints are found on a thread of their own: memory running
// out there is said as anywhere else, never an abort.
TEST(Nvs2midFault, FailedAllocationsBesideALongSourcesCompileGiveAMessage) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer keeps malloc to itself";
  std::string source = "Bb C D |\n";
  while (source.size() < 200 * 1024) source += "C D E F G A B > C < |\n";
  for (int nth = 1; nth <= 40; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    TempDir dir("nvs2mid-alloc-long");
    dir.write("song.NVS", source);
    const ProcessResult r = run_nvs2mid(
        dir.path(), {"-q", "song"}, "malloc:" + std::to_string(nth) + ":ENOMEM", NUVOR_ALLOC_SHIM);
    ASSERT_TRUE(r.exited()) << "ended by signal " << r.term_signal;
    if (r.exit_code != 0) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_NE(r.err.find("out of memory"), std::string::npos) << r.err;
    }
  }
}

// Neither source can be rewound, so a second pass over the input would find nothing left. The
// outputs must equal those made from an ordinary file with the same text.
TEST(Nvs2midOneReading, StandardInputAndAPipeServeAsSources) {
  const std::string source = piece();
  const Written clean = clean_outputs(source);
  TempDir dir("nvs2mid-stdin");
  const ProcessResult r =
      run_nvs2mid(dir.path(), {"-q", "-", "-o", "a.mid", "-o", "a.svg"}, "", "", source);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir / "a.mid"), clean.midi);
  EXPECT_EQ(read_file(dir / "a.svg"), clean.svg);

  ASSERT_EQ(::mkfifo((dir / "pipe.NVS").c_str(), 0600), 0);
  // Opening a named pipe for writing waits until someone opens it for reading, so the feeder needs
  // its own thread while this one starts the program. It uses dir and source by reference and is
  // joined before either goes away.
  std::thread feeder([&] { std::ofstream(dir / "pipe.NVS", std::ios::binary) << source; });
  const ProcessResult p = run_nvs2mid(dir.path(), {"-q", "pipe", "-o", "b.mid"});
  feeder.join();
  EXPECT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(read_file(dir / "b.mid"), clean.midi);
}

// The page shows the text the compile read, and the page, the events and
// the roll point back into it: from a pipe, read once, they are what the
// file gives.
TEST(Nvs2midOneReading, APageAndThePlacesNeedOneReading) {
  // Three lines with a chord on the second and a braced group on the third, so the checks below
  // can name a place beyond the first line.
  const std::string source = "T100 \"Waltz\" C8 E G |\n(CEG)2 |\n{D E F}4 G4 |\n";
  // No none.sf2 is created in either folder, yet both runs are expected to end with status 0.
  const std::vector<std::string> outputs = {"--soundfont", "none.sf2", "-o", "a.html",
                                            "-o",          "a.json",   "-o", "a.svg"};
  // Collects the outputs in a fixed order: index 0 is the page, 1 the events, 2 the roll. A
  // missing file reads as "(none)", which keeps it distinct from an empty one.
  const auto written = [](const fs::path& dir) {
    std::vector<std::string> files;
    for (const char* name : {"a.html", "a.json", "a.svg"})
      files.push_back(read_file(dir / name).value_or("(none)"));
    return files;
  };
  TempDir file_dir("nvs2mid-page-file");
  file_dir.write("song.NVS", source);
  std::vector<std::string> args = {"-q", "song"};
  args.insert(args.end(), outputs.begin(), outputs.end());
  const ProcessResult f = run_nvs2mid(file_dir.path(), args);
  ASSERT_EQ(f.exit_code, 0) << f.err;
  const std::vector<std::string> from_file = written(file_dir.path());
  // These two checks show that the file run really produced text and places. Otherwise two runs
  // that both failed to write could compare equal at the end.
  EXPECT_NE(from_file[0].find("<span class=\"t\">(CEG)2 |</span>"), std::string::npos);
  EXPECT_NE(from_file[2].find("data-line=\"3\""), std::string::npos);

  TempDir pipe_dir("nvs2mid-page-pipe");
  // The pipe bears the same name as the file in the other folder, so the arguments are identical
  // and a name shown in an output can't cause a difference.
  ASSERT_EQ(::mkfifo((pipe_dir / "song.NVS").c_str(), 0600), 0);
  std::thread feeder([&] { std::ofstream(pipe_dir / "song.NVS", std::ios::binary) << source; });
  const ProcessResult p = run_nvs2mid(pipe_dir.path(), args);
  feeder.join();
  ASSERT_EQ(p.exit_code, 0) << p.err;
  EXPECT_EQ(written(pipe_dir.path()), from_file);
}

// A MIDI file alone is written on a thread beside the compile; with an
// output that shows places it is written on the compile's own. Both give
// the same file and the same messages, in the same order: the MIDI
// writer's while the piece is read, the reports after. The bar check keeps
// the places, so that each bar is reported at its bar line among them.
TEST(Nvs2midWritersBeside, WriteWhatTheCompileAloneWould) {
  std::string source = "T100 :4/4: \"Long\" ";
  // Each bar: a key signature MIDI can't hold, and one quarter short for
  // the bar check.
  for (int bar = 0; bar < 20000; ++bar) source += "C8 D E F :#65535: G A |\n";
  source += "C D ] E |\n";
  const auto run = [&](const char* dir_name, std::vector<std::string> extra) {
    TempDir dir(dir_name);
    dir.write("song.NVS", source);
    std::vector<std::string> args = {"-q", "--color", "never", "song", "-o", "a.mid"};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessResult r = run_nvs2mid(dir.path(), args);
    return std::make_tuple(r.exit_code, r.err, read_file(dir / "a.mid").value_or("(none)"));
  };
  const auto [beside_status, beside_err, beside_midi] = run("nvs2mid-beside", {});
  const auto [alone_status, alone_err, alone_midi] = run("nvs2mid-alone", {"-o", "a.json"});
  const auto [checked_status, checked_err, checked_midi] = run("nvs2mid-checked", {"--check"});
  EXPECT_EQ(beside_status, alone_status);
  EXPECT_NE(beside_err.find("MIDI: key signature of -1 sharps left out"), std::string::npos);
  // The last line names the outputs, which differ.
  const auto before_last_line = [](const std::string& text) {
    return text.substr(0, text.rfind('\n', text.size() - 2) + 1);
  };
  const std::string reports = before_last_line(beside_err);
  EXPECT_NE(reports.find("song.NVS:20001:5: error: ']' can't stand here"), std::string::npos)
      << reports.substr(reports.size() > 400 ? reports.size() - 400 : 0);
  EXPECT_TRUE(reports == before_last_line(alone_err))
      << beside_err.size() << " bytes of messages against " << alone_err.size();
  EXPECT_GT(beside_midi.size(), 100000u);
  EXPECT_TRUE(beside_midi == alone_midi);
  EXPECT_TRUE(checked_midi == alone_midi);

  // Bar 1 is a pickup; every later bar is three quarters, its bar line on a
  // line of its own at column 23, reported after that bar's MIDI warning.
  // The syntax error at the end is the more serious status.
  EXPECT_EQ(checked_status, 3) << checked_err.substr(0, 400);
  EXPECT_EQ(checked_err.find("bar 1 holds"), std::string::npos);
  const std::string bar_19999 =
      "MIDI: key signature of -1 sharps left out: a count below 0 is no key\n"
      "song.NVS:19999:23: warning: bar 19999 holds 3 quarters; 4/4 needs 4\n";
  EXPECT_NE(checked_err.find(bar_19999), std::string::npos);
}

// A report on standard input shows its line and caret from the copy of
// what was read.
TEST(Nvs2midOneReading, AReportOnStandardInputShowsItsLine) {
  TempDir dir("nvs2mid-stdin-report");
  const ProcessResult r = run_nvs2mid(dir.path(), {"-q", "--color", "never", "-", "-o", "a.mid"},
                                      "", "", "C D |\nE K200 F |\n");
  EXPECT_NE(r.err.find(":2:3: "), std::string::npos) << r.err;
  // The K is the third character of its line, so the caret follows two spaces. The leading newline
  // makes sure that the source line is shown whole, from its start.
  EXPECT_NE(r.err.find("\nE K200 F |\n  ^\n"), std::string::npos) << r.err;
}

// Standard output has no extension to tell the format from, hence --format. The comparison covers
// all bytes, so any message that strayed into standard output would fail it.
TEST(Nvs2midOneReading, MidiOnStandardOutputIsTheFile) {
  const std::string source = piece();
  TempDir dir("nvs2mid-stdout");
  dir.write("song.NVS", source);
  const ProcessResult r = run_nvs2mid(dir.path(), {"-q", "song", "-o", "-", "--format", "midi"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, clean_outputs(source).midi);
}

// The spellings differ in kind: extra path steps, a hard link, a symbolic link, and a name not yet
// on disk, where there is no file whose identity could be compared. These are command line errors
// with status 2, unlike the status 1 of a failed open or write.
TEST(Nvs2midOutputs, OneFileHoweverSpelledIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"song", "-o", "o.mid", "-o", "./o.mid"}, "-o o.mid and -o ./o.mid are one file"},
      {{"song", "-o", "o.mid", "-o", "sub/../o.mid"}, "are one file"},
      {{"song", "-o", "new.mid", "-o", "./new.mid"}, "are one file"},  // neither exists yet
      {{"song", "-o", "o.mid", "-o", "hard.mid"}, "are one file"},
      {{"song", "-o", "o.mid", "-o", "link.mid"}, "are one file"},
      {{"--force", "tune.mid", "-o", "./tune.mid"}, "won't overwrite the source ./tune.mid"},
      {{"--force", "tune.mid", "-o", "sub/../tune.mid"}, "won't overwrite the source"},
      {{"--force", "tune.mid", "-o", "source-link.mid"}, "won't overwrite the source"},
      {{"--force", "song", "tune.mid", "-o", "x.mid"}, "-o goes with a single source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    TempDir dir("nvs2mid-same");
    dir.write("song.NVS", "C D E");
    dir.write("o.mid", kOldMidi);
    // The folder must exist for sub/../o.mid to lead back to o.mid.
    fs::create_directory(dir / "sub");
    fs::create_hard_link(dir / "o.mid", dir / "hard.mid");
    // A relative link target is resolved from the link's own folder, so it is given without dir.
    fs::create_symlink("o.mid", dir / "link.mid");
    dir.write("tune.mid", kTune);
    fs::create_symlink("tune.mid", dir / "source-link.mid");
    const auto before = dir.entries();
    const ProcessResult r = run_nvs2mid(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // Refusal has to come before anything is created: new.mid, named in one of the cases, must not
    // appear.
    EXPECT_EQ(dir.entries(), before);
    EXPECT_EQ(read_file(dir / "o.mid"), kOldMidi);
    EXPECT_EQ(read_file(dir / "song.NVS"), "C D E");
    EXPECT_EQ(read_file(dir / "tune.mid"), kTune);
  }
}

// The first output could be written and only the second can't be opened. The pair still counts as
// one, so a.mid keeps its old text although --force allows replacing it.
TEST(Nvs2midOutputs, OneOutputThatCannotBeOpenedLeavesTheOther) {
  TempDir dir("nvs2mid-pair");
  dir.write("song.NVS", "C D E");
  dir.write("a.mid", kOldMidi);
  const ProcessResult r =
      run_nvs2mid(dir.path(), {"--force", "song", "-o", "a.mid", "-o", "no/such/r.svg"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("can't open no/such/r.svg for output: No such file or directory"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(dir / "a.mid"), kOldMidi);
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"song.NVS", "a.mid"}));
}

TEST(Nvs2midOutputs, FileErrorsSayWhy) {
  // Common file systems allow 255 bytes in a name, so 300 letters are too many even before .NVS or
  // .mid is added.
  const std::string long_name(300, 'n');
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"nothing"}, "can't open nothing.NVS for input: No such file or directory"},
      {{"folder.NVS"}, "can't open folder.NVS for input: Is a directory"},
      {{long_name}, "for input: File name too long"},
      {{"song", "-o", "no/such.mid"},
       "can't open no/such.mid for output: No such file or directory"},
      {{"song", "-o", long_name + ".mid"}, "for output: File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    TempDir dir("nvs2mid-why");
    dir.write("song.NVS", "C D E");
    fs::create_directory(dir / "folder.NVS");
    const ProcessResult r = run_nvs2mid(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // The failed runs may leave no output and no temporary file, only what the test put there.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"song.NVS", "folder.NVS"}));
  }
}

TEST(Nvs2midOutputs, ALongRollsPicturesAreReplacedWithTheRest) {
  // Some 140 lines of the roll: five numbered pictures beside the MIDI file.
  std::string source;
  for (int bar = 0; bar < 3000; ++bar) source += "C8 E G > C < E4 |\n";
  // The first picture keeps the name asked for and the later ones are numbered from 2.
  const std::set<std::string> all = {"song.NVS",   "song.mid",   "song.svg",  "song-2.svg",
                                     "song-3.svg", "song-4.svg", "song-5.svg"};
  TempDir dir("nvs2mid-pictures");
  dir.write("song.NVS", source);
  dir.write("song.mid", kOldMidi);
  dir.write("song.svg", kOldSvg);
  // A failure at the close of a later picture: not one new file stays.
  const ProcessResult failed = run_nvs2mid(
      dir.path(), {"--force", "-q", "song", "-o", "song.mid", "-o", "song.svg"}, "close:4:EIO");
  EXPECT_EQ(failed.exit_code, 1) << failed.err;
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"song.NVS", "song.mid", "song.svg"}));
  EXPECT_EQ(read_file(dir / "song.mid"), kOldMidi);
  EXPECT_EQ(read_file(dir / "song.svg"), kOldSvg);

  // The same command in the same folder, now without a fault, so success also shows that the
  // failed run left nothing in the way.
  const ProcessResult written =
      run_nvs2mid(dir.path(), {"--force", "-q", "song", "-o", "song.mid", "-o", "song.svg"});
  EXPECT_EQ(written.exit_code, 0) << written.err;
  EXPECT_EQ(dir.entries(), all);
  EXPECT_NE(read_file(dir / "song.svg"), kOldSvg);
}

// A piece's roll over three pictures, its parts drawn in each: the numbered
// pictures are outputs of the piece's group too. One that may not be written
// (a folder stands where the third picture goes) leaves every old output and
// no new file; once it is gone, all are replaced.
TEST(Nvs2midOutputs, APiecesRollPicturesAreReplacedWithTheRest) {
  std::string tune = "L1 ";
  for (int bar = 0; bar < 1100; ++bar) tune += "C |\n";
  std::string bass = "L1 O3 ";
  for (int bar = 0; bar < 1100; ++bar) bass += "G |\n";
  TempDir dir("nvs2mid-piece-pictures");
  dir.write("tune.NVS", tune);
  dir.write("bass.NVS", bass);
  dir.write("band.piece", "piece Band\npart tune.NVS\npart bass.NVS\n");
  dir.write("band.mid", kOldMidi);
  dir.write("band.svg", kOldSvg);
  dir.write("band-2.svg", kOldSvg);
  fs::create_directory(dir / "band-3.svg");
  const std::vector<std::string> args = {"--force",  "band.piece", "-o",
                                         "band.mid", "-o",         "band.svg"};
  const std::set<std::string> before = dir.entries();
  const ProcessResult refused = run_nvs2mid(dir.path(), args);
  EXPECT_EQ(refused.exit_code, 1) << refused.err;
  EXPECT_NE(refused.err.find("band-3.svg"), std::string::npos) << refused.err;
  // band.svg is named as what needs the picture, and as not written.
  EXPECT_NE(refused.err.find("nothing was written: it is a picture of the piano roll band.svg"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(dir.entries(), before) << "a new file was left behind";
  EXPECT_EQ(read_file(dir / "band.mid"), kOldMidi);
  EXPECT_EQ(read_file(dir / "band.svg"), kOldSvg);
  EXPECT_EQ(read_file(dir / "band-2.svg"), kOldSvg);

  fs::remove(dir / "band-3.svg");
  const ProcessResult written = run_nvs2mid(dir.path(), args);
  EXPECT_EQ(written.exit_code, 0) << written.err;
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"tune.NVS", "bass.NVS", "band.piece", "band.mid",
                                                  "band.svg", "band-2.svg", "band-3.svg"}));
  EXPECT_NE(written.err.find("wrote band-3.svg ("), std::string::npos) << written.err;
  for (const char* picture : {"band.svg", "band-2.svg", "band-3.svg"}) {
    const std::string svg = read_file(dir / picture).value_or("");
    EXPECT_NE(svg.find("p2"), std::string::npos) << picture << " lacks the second part";
  }
}

TEST(Nvs2midOutputs, ReplacedFileKeepsItsPermissionBits) {
  TempDir dir("nvs2mid-mode");
  dir.write("song.NVS", "C D E");
  dir.write("song.mid", kOldMidi);
  // This is mode 0604. Under the common umask of 022 a new file would get 0644, so the odd
  // combination shows that the bits were carried over from the old file.
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
  fs::permissions(dir / "song.mid", mode);
  const ProcessResult r = run_nvs2mid(dir.path(), {"--force", "song"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(fs::status(dir / "song.mid").permissions(), mode);
  // Needed beside the check on the bits, which a file left untouched would pass too.
  EXPECT_NE(read_file(dir / "song.mid"), kOldMidi);
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
