// Files that are never half-written: nuvor run with faults injected into its
// system calls (tests/support/fault_shim.cpp, loaded with LD_PRELOAD). Each
// row checks what is left on disk (the old listing as it was, no new file
// left behind, or the whole new listing), the message and the status.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "compile/compile.hpp"
#include "support/run_process.hpp"
#include "support/sanitized.hpp"

namespace nuvor::testing {
namespace {

namespace fs = std::filesystem;

const std::string kOldListing = "the listing written before\r\n";

// Some 100 kB of source and 700 kB of listing: several reads and writes.
std::string long_source() {
  std::string source = "T100 \"a text\" ";
  for (int bar = 0; bar < 4000; ++bar) source += "C8 D8 E F G A B > C < |\n";
  return source;
}

struct ProgramRun {
  ProcessResult result;
  std::string messages;  // standard error after the banner
};

ProgramRun run_nuvor(const fs::path& dir, const std::vector<std::string>& args,
                     const std::string& fault, const char* shim = NUVOR_FAULT_SHIM) {
  ProcessOptions options;
  options.args = args;
  options.cwd = dir;
  options.env = {{"DEV", std::nullopt}, {"DBG", std::nullopt}};
  if (!fault.empty()) {
    options.env["NUVOR_FAULT"] = fault;
    options.env["LD_PRELOAD"] = shim;
    // A sanitized program otherwise insists on coming first.
    options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  }
  ProgramRun run{run_process(NUVOR_BINARY, options), {}};
  EXPECT_FALSE(run.result.timed_out);
  const auto banner_end = run.result.err.find("\r\n");
  if (banner_end != std::string::npos) run.messages = run.result.err.substr(banner_end + 2);
  return run;
}

enum class Outcome { kOldKept, kNewWritten, kKilled };

struct Fault {
  const char* what;
  std::string fault;  // NUVOR_FAULT
  Outcome outcome;
  std::string message;  // after the banner
  int status;           // or the signal, when killed
};

const Fault kFaults[] = {
    {"first read fails", "read:1:EIO", Outcome::kOldKept, "NUVOR:Can't read song.NVS\r\n", 255},
    {"read fails mid-source", "read:2:EIO", Outcome::kOldKept, "NUVOR:Can't read song.NVS\r\n",
     255},
    {"source cut short while read", "read:2:eof", Outcome::kOldKept,
     "NUVOR:Can't read song.NVS\r\n", 255},
    {"disk full at once", "write:1:ENOSPC", Outcome::kOldKept, "NUVOR:Can't write song.NVD\r\n",
     255},
    {"disk full mid-listing", "write:2:ENOSPC", Outcome::kOldKept, "NUVOR:Can't write song.NVD\r\n",
     255},
    {"quota mid-listing", "write:2:EDQUOT", Outcome::kOldKept, "NUVOR:Can't write song.NVD\r\n",
     255},
    {"I/O error on a write", "write:1:EIO", Outcome::kOldKept, "NUVOR:Can't write song.NVD\r\n",
     255},
    {"I/O error on the close", "close:1:EIO", Outcome::kOldKept, "NUVOR:Can't write song.NVD\r\n",
     255},
    {"short writes", "write:1:short", Outcome::kNewWritten, "", 0},
    {"SIGTERM mid-listing", "write:2:SIGTERM", Outcome::kKilled, "", SIGTERM},
    {"SIGINT mid-listing", "write:2:SIGINT", Outcome::kKilled, "", SIGINT},
    {"SIGHUP mid-listing", "write:2:SIGHUP", Outcome::kKilled, "", SIGHUP},
    {"SIGTERM at the first write", "write:1:SIGTERM", Outcome::kKilled, "", SIGTERM},
    // A console that loses its text fails the run, once the listing is in place.
    {"standard output fails", "write@1:1:EIO", Outcome::kNewWritten, "", 255},
    {"standard error fails", "write@2:1:EIO", Outcome::kNewWritten, "", 255},
};

class NuvorFault : public ::testing::TestWithParam<Fault> {};

TEST_P(NuvorFault, LeavesTheOldListingOrTheWholeNewOne) {
  const Fault& f = GetParam();
  // A syntax error, so that standard output has something to lose.
  const std::string source = long_source() + " ]]";
  TempDir dir("nuvor-fault");
  dir.write("song.NVS", source);
  dir.write("song.NVD", kOldListing);
  const auto before = dir.entries();
  const ProgramRun run = run_nuvor(dir.path(), {"song"}, f.fault);
  if (f.outcome == Outcome::kKilled) {
    EXPECT_EQ(run.result.term_signal, f.status);
  } else {
    EXPECT_EQ(run.result.exit_code, f.status);
  }
  if (f.fault.starts_with("write@2")) {
    EXPECT_EQ(run.result.err, "");  // the fault ate the banner
  } else {
    EXPECT_EQ(run.messages, f.message);
  }
  EXPECT_EQ(dir.entries(), before) << "a new file was left behind";
  const std::string expected =
      f.outcome == Outcome::kNewWritten ? compile_text(source).listing : kOldListing;
  EXPECT_EQ(read_file(dir / "song.NVD"), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NuvorFault, ::testing::ValuesIn(kFaults), [](const auto& info) {
  std::string name;
  for (char c : std::string(info.param.what)) {
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
});

TEST(NuvorFault, FailedAllocationsGiveAMessageNeverAnAbort) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer keeps malloc to itself";
  // Long enough to start the listing's thread.
  std::string source;
  for (int bar = 0; bar < 3000; ++bar) source += "C D E F |";
  const std::string listing = compile_text(source).listing;
  // Each of the run's allocations in turn (a run makes a few dozen).
  int failures = 0;
  for (int nth = 1; nth <= 40; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    TempDir dir("nuvor-alloc");
    dir.write("song.NVS", source);
    dir.write("song.NVD", kOldListing);
    const auto before = dir.entries();
    const ProgramRun run = run_nuvor(dir.path(), {"song"},
                                     "malloc:" + std::to_string(nth) + ":ENOMEM", NUVOR_ALLOC_SHIM);
    ASSERT_TRUE(run.result.exited()) << "ended by signal " << run.result.term_signal;
    EXPECT_EQ(dir.entries(), before);
    if (run.result.exit_code == 0) {
      EXPECT_EQ(read_file(dir / "song.NVD"), listing);
      continue;
    }
    ++failures;
    EXPECT_EQ(run.result.exit_code, 255);
    EXPECT_EQ(run.messages, "NUVOR:Out of memory\r\n");
    EXPECT_EQ(read_file(dir / "song.NVD"), kOldListing);
  }
  EXPECT_GT(failures, 0) << "no allocation of the run was ever failed";
}

TEST(NuvorReplacement, KeepsPermissionBitsAndReplacesWhatALinkLeadsTo) {
  TempDir dir("nuvor-replace");
  dir.write("song.NVS", "C4");
  dir.write("real.lst", kOldListing);
  fs::permissions(dir / "real.lst",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.lst", dir / "link.lst");
  const ProgramRun run = run_nuvor(dir.path(), {"song", "link.lst"}, "");
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.lst"));
  EXPECT_EQ(fs::read_symlink(dir / "link.lst"), "real.lst");
  EXPECT_EQ(read_file(dir / "real.lst"), compile_text("C4").listing);
  EXPECT_EQ(fs::status(dir / "real.lst").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"song.NVS", "real.lst", "link.lst"}));
}

TEST(NuvorReplacement, ClosedStandardDescriptorsNeverBecomeTheFiles) {
  // With descriptors 0 to 2 closed the source and the listing would open as
  // 0 and 1, and the syntax errors would go into the listing.
  TempDir dir("nuvor-closed");
  const std::string source = "C D ]] E\n";
  dir.write("song.NVS", source);
  const std::string command =
      "cd '" + dir.path().string() + "' && exec '" NUVOR_BINARY "' song <&- >&- 2>&-";
  ProcessOptions options;
  options.args = {"-c", command};
  options.env = {{"DEV", std::nullopt}, {"DBG", std::nullopt}};
  const ProcessResult r = run_process("/bin/sh", options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir / "song.NVD"), compile_text(source).listing);
}

TEST(NuvorReplacement, TwoRunsWritingOneNameLeaveOneWholeListing) {
  TempDir dir("nuvor-race");
  std::string long_piece;
  for (int i = 0; i < 4000; ++i) long_piece += "C D E F G A B > C < ";
  const std::string short_piece = "T90 C4 E4 G4";
  dir.write("long.NVS", long_piece);
  dir.write("short.NVS", short_piece);
  for (int round = 0; round < 5; ++round) {
    ProgramRun first, second;
    std::thread a([&] { first = run_nuvor(dir.path(), {"long", "out.lst"}, ""); });
    std::thread b([&] { second = run_nuvor(dir.path(), {"short", "out.lst"}, ""); });
    a.join();
    b.join();
    EXPECT_EQ(first.result.exit_code, 0);
    EXPECT_EQ(second.result.exit_code, 0);
    const auto listing = read_file(dir / "out.lst");
    ASSERT_TRUE(listing.has_value());
    EXPECT_TRUE(*listing == compile_text(long_piece).listing ||
                *listing == compile_text(short_piece).listing)
        << "a listing of " << listing->size() << " bytes is neither run's";
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"long.NVS", "short.NVS", "out.lst"}));
  }
}

}  // namespace
}  // namespace nuvor::testing
