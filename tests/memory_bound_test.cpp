// Memory does not grow with the size of the source: the command compiles a
// source of 50 MB in about the same peak memory as one of 50 kB, for a
// stream of elements and for one long quoted text alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/crlf.hpp"

extern char** environ;

namespace nuvor::testing {
namespace {

namespace fs = std::filesystem;

// "A few megabytes", in the kilobytes that ru_maxrss counts.
constexpr long kAllowedGrowthKb = 4 * 1024;
constexpr std::size_t kSmall = 50 * 1000;
constexpr std::size_t kLarge = 50 * 1000 * 1000;

struct ChildRun {
  bool exited = false;
  int status = -1;
  long max_rss_kb = 0;
  std::string out;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the command on `source`, the listing going to /dev/null, with "DEV"
// and "DBG" removed from the environment; standard output is captured.
ChildRun run_nuvor(const fs::path& source, const fs::path& out_file) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!entry.starts_with("DEV=") && !entry.starts_with("DBG=") && entry != "DBG") {
      env_text.emplace_back(entry);
    }
  }
  std::vector<char*> envp;
  for (std::string& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  const std::string program = NUVOR_BINARY;
  const std::string src = source.string();
  const std::string dst = "/dev/null";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(src.c_str()),
                             const_cast<char*>(dst.c_str()), nullptr};

  ChildRun run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    if (out < 0 || null < 0) ::_exit(127);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(null, 2);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid < 0) return run;

  // A guard against a child that never ends; not a measure of speed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      ADD_FAILURE() << "the command did not end";
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : -1;
  run.max_rss_kb = usage.ru_maxrss;
  run.out = slurp(out_file);
  return run;
}

// Writes whole copies of `block` up to about `size` bytes between `head`
// and `tail`; returns the number of copies.
std::size_t write_source(const fs::path& path, std::string_view head, std::string_view block,
                         std::string_view tail, std::size_t size) {
  const std::size_t copies = size / block.size();
  std::string chunk;
  const std::size_t per_chunk = std::max<std::size_t>(1, (1 << 20) / block.size());
  for (std::size_t i = 0; i < per_chunk; ++i) chunk.append(block);
  std::ofstream out(path, std::ios::binary);
  out << head;
  std::size_t left = copies;
  while (left >= per_chunk) {
    out << chunk;
    left -= per_chunk;
  }
  out.write(chunk.data(), static_cast<std::streamsize>(left * block.size()));
  out << tail;
  return copies;
}

struct Shape {
  const char* name;
  std::string_view head;
  std::string_view block;  // one line, ending with a line feed
  std::string_view tail;
};

// Each source ends in a stray H on the line after the last block, so the
// syntax error it causes shows that the whole file was read.
const Shape kShapes[] = {
    {"Elements", "",
     "L8 Q7 M S1 @2 @W3 Y1,2 Z3,4 ! > < O4 C4 (CEG)[D8 R8 | E8] {CDE}4 C*[C8 D8] _C D |\n", "H"},
    {"QuotedText", "\"", "a line of quoted text that the scanner copies into the listing\n", "\"H"},
};

void PrintTo(const Shape& s, std::ostream* os) {
  *os << s.name;
}

class MemoryBound : public ::testing::TestWithParam<Shape> {};

TEST_P(MemoryBound, FiftyMegabytesNeedNoMoreThanFiftyKilobytes) {
  const Shape& shape = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("nuvor-memory-" + std::string(shape.name) +
                                                    "-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  long rss[2] = {0, 0};
  const std::size_t sizes[2] = {kSmall, kLarge};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(sizes[i]);
    const fs::path source = dir / "piece.NVS";
    const std::size_t lines = write_source(source, shape.head, shape.block, shape.tail, sizes[i]);
    const ChildRun run = run_nuvor(source, dir / "stdout");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, crlf("syntax error line " + std::to_string(lines + 1) +
                            " near \"H\"\n\t: expecting EOF : | _ M S V L Q T @ Y Z ! { O > < "
                            "TONE K (\n"));
    rss[i] = run.max_rss_kb;
  }
  fs::remove_all(dir);
  EXPECT_LE(rss[1] - rss[0], kAllowedGrowthKb)
      << "peak memory " << rss[0] << " kB for 50 kB of source, " << rss[1] << " kB for 50 MB";
}

INSTANTIATE_TEST_SUITE_P(Shapes, MemoryBound, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvor::testing
