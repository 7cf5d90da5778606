// The command driver: names, files, "DEV", the trace switch,
// the messages on standard error and the exit status. The name and "DEV"
// rules are tested on the pure functions of command_line.hpp; everything else
// runs the built nuvor executable in a fresh temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "compile/command_line.hpp"
#include "compile/compile.hpp"
#include "io/freed_after_exit.hpp"
#include "support/crlf.hpp"
#include "support/parser_text.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

namespace fs = std::filesystem;

const char* const kUsageLine = "USAGE  NUVOR  filename[.NVS] [outfile.NVD]\r\n";

// Runs nuvor in `cwd` with "DEV" and "DBG" removed from the environment
// unless `env` sets them.
ProcessResult run_nuvor(const fs::path& cwd, std::vector<std::string> args,
                        std::map<std::string, std::optional<std::string>> env = {}) {
  ProcessOptions options;
  options.args = std::move(args);
  options.cwd = cwd;
  options.env = {{"DEV", std::nullopt}, {"DBG", std::nullopt}};
  for (auto& [name, value] : env) options.env[name] = value;
  options.timeout = std::chrono::seconds(60);
  ProcessResult result = run_process(NUVOR_BINARY, options);
  EXPECT_FALSE(result.exec_failed) << "cannot start " << NUVOR_BINARY;
  EXPECT_FALSE(result.timed_out) << "nuvor did not end";
  return result;
}

// Standard error always starts with the banner line: "NUVOR ver 0.9:" and a
// notice, ended by CR LF. Returns what follows it.
std::string after_banner(const std::string& err) {
  EXPECT_EQ(err.rfind("NUVOR ver 0.9:", 0), 0u) << "banner missing: " << err;
  const auto end = err.find("\r\n");
  EXPECT_NE(end, std::string::npos) << "banner line not ended by CR LF: " << err;
  if (end == std::string::npos) return {};
  const std::string banner = err.substr(0, end + 2);
  EXPECT_EQ(banner.find('\n'), banner.size() - 1) << "banner is not one line";
  EXPECT_EQ(banner, crlf(kBanner)) << "the banner written is not kBanner";
  return err.substr(end + 2);
}

// ---------------------------------------------------------------------------
// Names (pure functions).

struct NameCase {
  std::vector<std::string> args;
  std::string input;
  std::string output;
  bool trace;
};

// How the arguments name the two files and switch the trace.
const std::vector<NameCase> kNameTable = {
    {{"song"}, "song.NVS", "song.NVD", false},
    {{"song.txt"}, "song.txt", "song.NVD", false},
    {{"song", "out.lst"}, "song.NVS", "out.lst", false},
    {{"a.b.c"}, "a.b.c", "a.NVD", false},
    {{"../tunes/song"}, "../tunes/song", ".NVD", false},
    {{"demo"}, "demo.NVS", "demo.NVD", true},
    {{"Demo", "x"}, "Demo.NVS", "x", false},
};

TEST(CommandLineNames, TheUsualNames) {
  for (const NameCase& c : kNameTable) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(input_name(c.args[0]), c.input);
    EXPECT_EQ(output_name(c.args[0], c.args.size() > 1 ? c.args[1].c_str() : nullptr), c.output);
    EXPECT_EQ(trace_requested(c.args[0]), c.trace);
  }
}

TEST(CommandLineNames, MoreNames) {
  struct Case {
    const char* first;
    const char* second;
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {"song.", nullptr, "song.", "song.NVD"},
      {".hidden", nullptr, ".hidden", ".NVD"},
      {"dir.d/song", nullptr, "dir.d/song", "dir.NVD"},
      {"song", "out", "song.NVS", "out"},  // no extension added to the second
      {"song.NVS", nullptr, "song.NVS", "song.NVD"},
      {"song.nvs", "song", "song.nvs", "song"},
      {"a_song_with_a_long_name", nullptr, "a_song_with_a_long_name.NVS",
       "a_song_with_a_long_name.NVD"},  // longer than 19: unchanged
      {"x", "a_listing_name_longer_than_nineteen.lst", "x.NVS",
       "a_listing_name_longer_than_nineteen.lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(input_name(c.first), c.input);
    EXPECT_EQ(output_name(c.first, c.second), c.output);
  }
}

TEST(CommandLineNames, TraceOnlyOnLowerCaseD) {
  EXPECT_TRUE(trace_requested("demo"));
  EXPECT_TRUE(trace_requested("d"));
  EXPECT_TRUE(trace_requested("d.txt"));
  EXPECT_TRUE(trace_requested("dEMO"));
  EXPECT_FALSE(trace_requested("Demo"));
  EXPECT_FALSE(trace_requested("D"));
  EXPECT_FALSE(trace_requested("song"));
  EXPECT_FALSE(trace_requested("./demo"));
  EXPECT_FALSE(trace_requested(" demo"));
  EXPECT_FALSE(trace_requested("xd"));
  EXPECT_FALSE(trace_requested(""));
}

// ---------------------------------------------------------------------------
// "DEV" (pure function).

TEST(CommandLineDev, StartTicks) {
  struct Case {
    const char* value;  // nullptr: not set
    std::int16_t ticks;
  };
  const Case cases[] = {
      {nullptr, 192},  // not set
      {"384", 384},
      {"192", 192},
      {" -5x", -5},  // blank, sign, digits up to the first other character
      {"word", 0},   // no digits
      {"", 0},
      {"-", 0},
      {"+", 0},
      {"x12", 0},
      {"--5", 0},  // only one sign
      {"+-5", 0},
      {"- 5", 0},  // no blank between sign and digits
      {"+7", 7},
      {"-0", 0},
      {"0384", 384},
      {"\t 96", 96},
      {"  \t+48abc", 48},
      {"1 2", 1},
      {"12.5", 12},
      {"32767", 32767},
      {"32768", -32768},  // wraps as 16-bit signed
      {"65535", -1},
      {"65536", 0},
      {"65537", 1},
      {"65600", 64},
      {"65920", 384},  // 65536 + 384
      {"70000", 4464},
      {"98304", -32768},
      {"-32768", -32768},
      {"-32769", 32767},
      {"-65536", 0},
      {"-65535", 1},
      {"1000000", 16960},  // 1000000 - 15 * 65536
      // 10^20 mod 65536 = 0 (10^20 = 2^20 * 5^20); the reading must not
      // saturate or stop at a long run of digits.
      {"100000000000000000000", 0},
      {"100000000000000000384", 384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : std::string("\"") + c.value + "\"");
    EXPECT_EQ(start_ticks(c.value), c.ticks);
  }
}

// ---------------------------------------------------------------------------
// End to end: the name table.

TEST(CommandLineRun, NameTableEndToEnd) {
  struct RunCase {
    std::vector<std::string> args;
    std::string source;   // where the source is put, relative to the base
    std::string cwd;      // where nuvor runs, relative to the base
    std::string listing;  // where the listing must appear, relative to the base
    bool trace;
  };
  const RunCase cases[] = {
      {{"song"}, "song.NVS", "", "song.NVD", false},
      {{"song.txt"}, "song.txt", "", "song.NVD", false},
      {{"song", "out.lst"}, "song.NVS", "", "out.lst", false},
      {{"a.b.c"}, "a.b.c", "", "a.NVD", false},
      {{"../tunes/song"}, "tunes/song", "work", "work/.NVD", false},
      {{"demo"}, "demo.NVS", "", "demo.NVD", true},
      {{"Demo", "x"}, "Demo.NVS", "", "x", false},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
    TempDir dir;
    dir.write(c.source, "C4");
    if (!c.cwd.empty()) fs::create_directories(dir / c.cwd);
    const ProcessResult r = run_nuvor(dir / c.cwd, c.args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(after_banner(r.err), "");
    EXPECT_EQ(read_file(dir / c.listing), crlf(kListingC4));
    EXPECT_EQ(r.out, c.trace ? crlf(kTraceC4) : "");
    // No other file was made, and the source is still there.
    std::set<std::string> expected;
    const auto top = [](const std::string& rel) { return fs::path(rel).begin()->string(); };
    expected.insert(top(c.source));
    expected.insert(top(c.listing));
    EXPECT_EQ(dir.entries(), expected);
    EXPECT_EQ(read_file(dir / c.source), "C4");
  }
}

TEST(CommandLineRun, ListingReplacesAnExistingFile) {
  TempDir dir;
  dir.write("song.NVS", "C4");
  dir.write("song.NVD", "old listing content that is longer than the new one\r\n");
  const ProcessResult r = run_nuvor(dir.path(), {"song"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir / "song.NVD"), crlf(kListingC4));
}

// The old listing is cut away when the new one starts to go in, which for a
// long piece happens on the listing's own thread, and for an empty listing
// only at the end: none of it may survive either way.
// An old listing large enough to be freed after the run, by a helper that
// holds it meanwhile, is replaced all the same and leaves nothing behind.
TEST(CommandLineRun, EveryListingReplacesALongerOne) {
  std::string long_piece;
  for (int i = 0; i < 20000; ++i) long_piece += "C8D16E ";
  for (const std::size_t old_size :
       {std::size_t{2'000'000}, static_cast<std::size_t>(nuvor::kFreedAfterExitFrom)}) {
    const std::string old_listing(old_size, 'x');
    for (const std::string& source : {std::string(), std::string("C4"), long_piece}) {
      TempDir dir;
      dir.write("song.NVS", source);
      dir.write("song.NVD", old_listing);
      const ProcessResult r = run_nuvor(dir.path(), {"song"});
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(read_file(dir / "song.NVD"), nuvor::compile_text(source).listing)
          << "source of " << source.size() << " bytes, old listing of " << old_size;
      EXPECT_EQ(dir.entries(), (std::set<std::string>{"song.NVD", "song.NVS"}));
    }
  }
}

TEST(CommandLineRun, EmptySourceGivesEmptyListing) {
  TempDir dir;
  dir.write("song.NVS", "");
  const ProcessResult r = run_nuvor(dir.path(), {"song"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(after_banner(r.err), "");
  EXPECT_EQ(read_file(dir / "song.NVD"), "");
}

// ---------------------------------------------------------------------------
// No argument, a source that cannot be opened.

TEST(CommandLineRun, NoArgumentWritesBannerThenUsage) {
  TempDir dir;
  const ProcessResult r = run_nuvor(dir.path(), {});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(after_banner(r.err), kUsageLine);
  EXPECT_EQ(crlf(kUsage), kUsageLine);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(CommandLineRun, MissingSource) {
  struct Case {
    std::vector<std::string> args;
    std::string named;  // the input name in the message
  };
  const Case cases[] = {
      {{"song"}, "song.NVS"},
      {{"song.txt"}, "song.txt"},
      {{"song", "out.lst"}, "song.NVS"},
      {{"demo"}, "demo.NVS"},
      {{"a.b.c"}, "a.b.c"},
      {{"../tunes/song"}, "../tunes/song"},
      {{"no_such_directory/song"}, "no_such_directory/song.NVS"},
      {{"a_missing_source_with_a_long_name"}, "a_missing_source_with_a_long_name.NVS"},
      {{"song", "out.lst", "extra"}, "song.NVS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    fs::create_directories(dir / "work");
    const ProcessResult r = run_nuvor(dir / "work", c.args);
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(after_banner(r.err), "NUVOR:Can't open " + c.named + " for input\r\n");
    EXPECT_TRUE(dir.entries("work").empty()) << "a listing was created";
    EXPECT_EQ(dir.entries(), std::set<std::string>{"work"});
  }
}

TEST(CommandLineRun, DirectoryAsSourceCannotBeOpened) {
  {
    TempDir dir;
    fs::create_directory(dir / "song.NVS");
    const ProcessResult r = run_nuvor(dir.path(), {"song"});
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(after_banner(r.err), "NUVOR:Can't open song.NVS for input\r\n");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"song.NVS"});
  }
  {
    TempDir dir;
    fs::create_directory(dir / "tunes.d");
    const ProcessResult r = run_nuvor(dir.path(), {"tunes.d", "out.lst"});
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(after_banner(r.err), "NUVOR:Can't open tunes.d for input\r\n");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"tunes.d"});
  }
}

TEST(CommandLineRun, UnreadableSourceCannotBeOpened) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can read a file without read permission";
  TempDir dir;
  dir.write("song.NVS", "C4");
  fs::permissions(dir / "song.NVS", fs::perms::none);
  const ProcessResult r = run_nuvor(dir.path(), {"song"});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(after_banner(r.err), "NUVOR:Can't open song.NVS for input\r\n");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"song.NVS"});
}

// ---------------------------------------------------------------------------
// A third argument.

TEST(CommandLineRun, ThirdAndLaterArgumentsAreIgnored) {
  const std::vector<std::vector<std::string>> cases = {
      {"song", "out.lst", "extra"},
      {"song", "out.lst", "extra", "-x", "more.NVD"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    TempDir dir;
    dir.write("song.NVS", "C4");
    const ProcessResult r = run_nuvor(dir.path(), args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(after_banner(r.err), "");
    EXPECT_EQ(read_file(dir / "out.lst"), crlf(kListingC4));
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"song.NVS", "out.lst"}));
  }
}

// ---------------------------------------------------------------------------
// "DEV" end to end.

TEST(CommandLineRun, DevSetsTheTicksPerWholeNote) {
  struct Case {
    std::optional<std::string> dev;
    std::string listing;
  };
  const Case cases[] = {
      // Not set: 192 per whole note, C4 is 48 ticks, gate 48*7/8 = 42.
      {std::nullopt, "  60  48  42  64 C 4\n"},
      // 384: C4 is 96 ticks, gate 96*7/8 = 84.
      {"384", "  60  96  84  64 C 4\n"},
      // Blanks, a sign and trailing text: still 384.
      {" +384x", "  60  96  84  64 C 4\n"},
      // 65536 + 384 wraps to 384.
      {"65920", "  60  96  84  64 C 4\n"},
      // 96: C4 is 24 ticks, gate 21.
      {"96", "  60  24  21  64 C 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dev.value_or("(unset)"));
    TempDir dir;
    dir.write("song.NVS", "C4");
    const ProcessResult r = run_nuvor(dir.path(), {"song"}, {{"DEV", c.dev}});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(after_banner(r.err), "");
    EXPECT_EQ(read_file(dir / "song.NVD"), crlf(c.listing));
  }
}

TEST(CommandLineRun, DevNameIsMatchedExactly) {
  TempDir dir;
  dir.write("song.NVS", "C4");
  const ProcessResult r = run_nuvor(dir.path(), {"song"}, {{"dev", "384"}, {"Dev", "384"}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir / "song.NVD"), crlf(kListingC4));
}

// "DBG" switches the echo on by its mere presence, whatever its value; the
// name is matched exactly, and the listing never changes with it.
TEST(CommandLineRun, DbgPresenceSwitchesTheEcho) {
  const std::string echo = "@VOLUME 80\r\nTONES ( 60) LENGS ( 24)\r\n";
  struct Case {
    std::map<std::string, std::optional<std::string>> env;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{{"DBG", ""}}, echo},
      {{{"DBG", "0"}}, echo},
      {{{"DBG", "anything"}}, echo},
      {{{"dbg", "1"}, {"Dbg", "1"}}, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("song.NVS", "V10 C");
    const ProcessResult r = run_nuvor(dir.path(), {"song"}, c.env);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(read_file(dir / "song.NVD"), "VOLUME 80\r\n  60  24  21  80 C 4\r\n");
  }
}

// ---------------------------------------------------------------------------
// Trace switch, exit status, line ends.

TEST(CommandLineRun, TraceSwitchOnlyOnLowerCaseD) {
  struct Case {
    std::vector<std::string> args;
    std::string source;
    bool trace;
  };
  const Case cases[] = {
      {{"demo"}, "demo.NVS", true},          {{"d.txt"}, "d.txt", true},
      {{"Demo"}, "Demo.NVS", false},         {{"DEMO"}, "DEMO.NVS", false},
      {{"song", "demo"}, "song.NVS", false},  // only the first argument counts
      {{"demo", "Out"}, "demo.NVS", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    dir.write(c.source, "C4");
    const ProcessResult r = run_nuvor(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.trace ? crlf(kTraceC4) : "");
    EXPECT_EQ(after_banner(r.err), "");
  }
}

TEST(CommandLineRun, StatusZeroAfterASyntaxError) {
  TempDir dir;
  dir.write("song.NVS", "C ) D");
  const ProcessResult r = run_nuvor(dir.path(), {"song"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, crlf(syntax_error(1, ")", kState1Expected)));
  EXPECT_EQ(after_banner(r.err), "");
  // The listing holds what was written before the parse gave up.
  EXPECT_EQ(read_file(dir / "song.NVD"), crlf(kListingC));
}

TEST(CommandLineRun, EveryStreamEndsLinesWithCrLf) {
  TempDir dir;
  // Trace, a recovered syntax error, quoted text with a line feed, several
  // listing lines; the source itself uses bare line feeds.
  dir.write("demo.NVS", "T120\n\"two\nlines\"\nV C\nD4\n");
  const ProcessResult r = run_nuvor(dir.path(), {"demo"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("\r\n"), std::string::npos);
  EXPECT_TRUE(all_lines_crlf(r.out)) << r.out;
  EXPECT_TRUE(all_lines_crlf(r.err)) << r.err;
  const auto listing = read_file(dir / "demo.NVD");
  ASSERT_TRUE(listing);
  EXPECT_TRUE(all_lines_crlf(*listing)) << *listing;
  EXPECT_EQ(*listing, crlf("TEMPO 120\ntwo\nlines  60  24  21  64 C 4\n  62  48  42  64 D 4\n"));
  EXPECT_NE(r.out.find(crlf(syntax_error(4, "TONE", "DIGIT"))), std::string::npos) << r.out;
}

// ---------------------------------------------------------------------------
// Where the run has a rule of its own: listings that cannot be created or
// written, listing names that name a source, long names, long sources.

TEST(CommandLineSettled, ListingThatCannotBeCreated) {
  struct Case {
    std::vector<std::string> args;
    std::string source;
    std::string named;  // the output name in the message
  };
  const Case cases[] = {
      {{"song", "no_such_dir/out.lst"}, "song.NVS", "no_such_dir/out.lst"},
      {{"song", "sub"}, "song.NVS", "sub"},                      // an existing directory
      {{"song"}, "song.NVS", "song.NVD"},                        // song.NVD is a directory
      {{"demo", "no_such_dir/x"}, "demo.NVS", "no_such_dir/x"},  // trace on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    TempDir dir;
    dir.write(c.source, "C4");
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / "song.NVD");
    const auto before = dir.entries();
    const ProcessResult r = run_nuvor(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, "") << "nothing but the banner and the message may be written";
    EXPECT_EQ(after_banner(r.err), "NUVOR:Can't open " + c.named + " for output\r\n");
    EXPECT_EQ(dir.entries(), before);
    EXPECT_TRUE(dir.entries("sub").empty());
    EXPECT_TRUE(dir.entries("song.NVD").empty());
    EXPECT_EQ(read_file(dir / c.source), "C4");
  }
}

TEST(CommandLineSettled, ListingInAReadOnlyDirectory) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write into a read-only directory";
  TempDir dir;
  dir.write("song.NVS", "C4");
  fs::create_directory(dir / "ro");
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  const ProcessResult r = run_nuvor(dir.path(), {"song", "ro/out.lst"});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(after_banner(r.err), "NUVOR:Can't open ro/out.lst for output\r\n");
}

TEST(CommandLineSettled, ListingNamingTheSourceItself) {
  struct Case {
    std::vector<std::string> args;
    std::string source;
    std::string named;  // the output name as given
  };
  const Case cases[] = {
      {{"song.txt", "./song.txt"}, "song.txt", "./song.txt"},
      {{"song.txt", "song.txt"}, "song.txt", "song.txt"},
      {{"song", "song.NVS"}, "song.NVS", "song.NVS"},
      {{"song.NVD"}, "song.NVD", "song.NVD"},  // the derived name is the source
      {{"song.txt", "sub/../song.txt"}, "song.txt", "sub/../song.txt"},
      {{"song.txt", "link.lst"}, "song.txt", "link.lst"},      // a symbolic link to it
      {{"song.txt", "hard.lst"}, "song.txt", "hard.lst"},      // a hard link to it
      {{"demo.txt", "./demo.txt"}, "demo.txt", "./demo.txt"},  // trace on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    TempDir dir;
    const std::string content = "T120 C4 D4\n";
    dir.write(c.source, content);
    fs::create_directory(dir / "sub");
    if (c.named == "link.lst") fs::create_symlink(c.source, dir / "link.lst");
    if (c.named == "hard.lst") fs::create_hard_link(dir / c.source, dir / "hard.lst");
    const auto before = dir.entries();
    const ProcessResult r = run_nuvor(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(after_banner(r.err), "NUVOR:Won't overwrite the source " + c.named + "\r\n");
    EXPECT_EQ(read_file(dir / c.source), content) << "the source was touched";
    EXPECT_EQ(dir.entries(), before);
  }
}

TEST(CommandLineSettled, ListingNamingTheSourceByAbsolutePath) {
  TempDir dir;
  dir.write("song.txt", "C4");
  const std::string absolute = (dir / "song.txt").string();
  const ProcessResult r = run_nuvor(dir.path(), {"song.txt", absolute});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(after_banner(r.err), "NUVOR:Won't overwrite the source " + absolute + "\r\n");
  EXPECT_EQ(read_file(dir / "song.txt"), "C4");
}

TEST(CommandLineSettled, ASeparateCopyIsNotTheSource) {
  // Same content, different file: it is replaced as usual.
  TempDir dir;
  dir.write("song.NVS", "C4");
  dir.write("copy.lst", "C4");
  const ProcessResult r = run_nuvor(dir.path(), {"song", "copy.lst"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir / "copy.lst"), crlf(kListingC4));
  EXPECT_EQ(read_file(dir / "song.NVS"), "C4");
}

// `nuvor *.NVS` with two sources gives the second one as the listing's name:
// an existing file whose name ends in ".NVS" in any case is kept as a source.
TEST(CommandLineSettled, ListingNamingAnotherSource) {
  struct Case {
    std::vector<std::string> args;
    std::string existing;  // written before the run, besides lullaby.NVS
    bool refused;
  };
  const Case cases[] = {
      {{"lullaby.NVS", "waltz.NVS"}, "waltz.NVS", true},
      {{"lullaby", "waltz.nvs"}, "waltz.nvs", true},
      {{"lullaby", "sub/waltz.Nvs"}, "sub/waltz.Nvs", true},
      {{"dlullaby.NVS", "waltz.NVS", "third.NVS"}, "waltz.NVS", true},  // trace on, a third
      {{"lullaby", "waltz.NVSX"}, "waltz.NVSX", false},  // another extension: replaced
      {{"lullaby", "new.NVS"}, "", false},  // no such file: the listing's name, as always
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    TempDir dir;
    dir.write("lullaby.NVS", "C4");
    dir.write("dlullaby.NVS", "C4");
    const std::string content = "T90 L4 C E G |\n";
    if (!c.existing.empty()) dir.write(c.existing, content);
    const auto before = dir.entries();
    const ProcessResult r = run_nuvor(dir.path(), c.args);
    if (c.refused) {
      EXPECT_EQ(r.exit_code, 255);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(after_banner(r.err), "NUVOR:Won't overwrite the source " + c.args[1] + "\r\n");
      EXPECT_EQ(read_file(dir / c.existing), content) << "the source was touched";
      EXPECT_EQ(dir.entries(), before);
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(read_file(dir / c.args[1]), crlf(kListingC4));
    }
  }
}

TEST(CommandLineNames, SourceLikeListingNames) {
  EXPECT_TRUE(looks_like_a_source_name("waltz.NVS"));
  EXPECT_TRUE(looks_like_a_source_name("../x/waltz.nVs"));
  EXPECT_TRUE(looks_like_a_source_name(".NVS"));
  EXPECT_FALSE(looks_like_a_source_name("NVS"));
  EXPECT_FALSE(looks_like_a_source_name("waltz.NVD"));
  EXPECT_FALSE(looks_like_a_source_name("waltz.NVS.bak"));
  EXPECT_FALSE(looks_like_a_source_name("waltzNVS"));
}

TEST(CommandLineSettled, ListingThatCannotBeWritten) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* what;
    std::string source;
  };
  const Case cases[] = {
      {"one line", "C4"},
      // About 220 kB of listing: more than any one buffer holds, so the
      // failure is met while parsing goes on, not only at the close.
      {"many lines", std::string(10000, 'C')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("song.NVS", c.source);
    const ProcessResult r = run_nuvor(dir.path(), {"song", "/dev/full"});
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(after_banner(r.err), "NUVOR:Can't write /dev/full\r\n");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"song.NVS"});
  }
}

TEST(CommandLineSettled, LongNamesWorkUnchanged) {
  struct Case {
    std::vector<std::string> args;
    std::string source;
    std::string listing;
  };
  const Case cases[] = {
      {{"a_song_with_a_long_name"}, "a_song_with_a_long_name.NVS", "a_song_with_a_long_name.NVD"},
      {{"a_song_with_a_long_name.source"},
       "a_song_with_a_long_name.source",
       "a_song_with_a_long_name.NVD"},
      {{"s", "a_listing_name_longer_than_nineteen.lst"},
       "s.NVS",
       "a_listing_name_longer_than_nineteen.lst"},
      {{"a_directory_with_a_long_name/piece.txt"},
       "a_directory_with_a_long_name/piece.txt",
       "a_directory_with_a_long_name/piece.NVD"},
      {{"nineteen_chars1.NVS"}, "nineteen_chars1.NVS", "nineteen_chars1.NVD"},  // 19
      {{"exactly_16_chars"}, "exactly_16_chars.NVS", "exactly_16_chars.NVD"},   // 20 with .NVS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    dir.write(c.source, "C4");
    const ProcessResult r = run_nuvor(dir.path(), c.args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(after_banner(r.err), "");
    EXPECT_EQ(read_file(dir / c.listing), crlf(kListingC4));
  }
}

TEST(CommandLineSettled, LongNameInTheOpenFailure) {
  TempDir dir;
  const std::string name = "this_source_name_is_much_longer_than_nineteen";
  const ProcessResult r = run_nuvor(dir.path(), {name});
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(after_banner(r.err), "NUVOR:Can't open " + name + ".NVS for input\r\n");
  EXPECT_TRUE(dir.entries().empty());
}

TEST(CommandLineSettled, LineCounterDoesNotWrapAt16Bits) {
  for (long line : {32767L, 32768L, 40000L, 65536L, 70000L}) {
    SCOPED_TRACE(line);
    TempDir dir;
    dir.write("song.NVS", std::string(static_cast<std::size_t>(line - 1), '\n') + ")");
    const ProcessResult r = run_nuvor(dir.path(), {"song"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, crlf(syntax_error(line, ")", kState1Expected)));
    EXPECT_EQ(read_file(dir / "song.NVD"), "");
  }
}

}  // namespace
}  // namespace nuvor::testing
