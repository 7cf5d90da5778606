// The language server timed as an editor meets it: nuvor-lsp started with
// pipes, a scripted client that opens a generated source, changes one
// character at a time and waits for the diagnostics of each change, asks for
// hovers on notes, and reads the server's resident memory after 100 and after
// 10,000 changes. Prints each figure beside its target.
//
//   nuvor_bench_lsp NUVOR_LSP SMALL.NVS LARGE.NVS
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/byte_io.hpp"
#include "lsp/message_framing.hpp"
#include "lsp/protocol_json.hpp"
#include "process_timing.hpp"

namespace {

using nuvor::bench::now_ms;
using nuvor::lsp::Json;

// Each scenario in main runs its own server child over two pipes, so text and memory from one
// cannot affect the next. start completes the handshake and opens the document at version 1; after
// that every request is sent alone and its reply is read before the next, which keeps queueing out
// of the times. The version counter ties the parts together: it picks the letter that change
// writes and names the diagnostics to wait for, so it must rise by one with each change.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& program) {
    int to_server[2];
    int from_server[2];
    if (pipe(to_server) != 0 || pipe(from_server) != 0) std::exit(1);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_server[0], 0);
      dup2(from_server[1], 1);
      // If the child kept this write end, its own standard input would never reach end of file.
      close(to_server[1]);
      close(from_server[0]);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_server[0]);
    // With this copy left open, a read after the server's death would block instead of ending.
    close(from_server[1]);
    in_fd_ = to_server[1];
    source_.emplace(from_server[0]);
    reader_.emplace(*source_, std::size_t{1} << 30);
  }
  ~ServerProcess() {
    // Closing must come before the wait: no shutdown message is sent, so end of input is the
    // server's only cue to leave.
    close(in_fd_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  void send(const Json& message) {
    nuvor::FdSink sink(in_fd_);
    nuvor::lsp::write_message(sink, message.dump());
  }
  Json receive() {
    std::string body;
    if (reader_->next(body) != nuvor::lsp::FrameStatus::kMessage) std::exit(1);
    return Json::parse(body);
  }
  // Reads until the answer with `id`, or the diagnostics of `version`.
  void await_answer(int id) {
    while (true) {
      const Json m = receive();
      // Messages passed over here are dropped for good, so a later await_diagnostics cannot find
      // them.
      if (m.contains("id") && m["id"] == id) return;
    }
  }
  void await_diagnostics(std::int64_t version) {
    while (true) {
      const Json m = receive();
      // The method is tested first because answers carry no params. The default of -1 matches no
      // version, as versions start at 1.
      if (m.value("method", "") == "textDocument/publishDiagnostics" &&
          m["params"].value("version", std::int64_t{-1}) == version)
        return;
    }
  }
  long rss_kib() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      // The text after the colon is blanks, a number and a unit; stol skips the blanks and stops
      // at the unit.
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int in_fd_ = -1;
  std::optional<nuvor::FdSource> source_;
  std::optional<nuvor::lsp::MessageReader> reader_;
};

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Place {
  // Both count from zero, as protocol positions do. character counts bytes, which equals the
  // protocol's units for ASCII text.
  int line;
  int character;
  char letter;
};

// The note letters of the source that stand after a blank: a change of one
// to another note letter keeps the piece as it was, but for one pitch.
std::vector<Place> note_letters(const std::string& text) {
  std::vector<Place> places;
  int line = 0;
  int character = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      character = 0;
      continue;
    }
    // In "T120 C4 G8" this finds C at character 5 and G at 8. A letter that opens a line is left
    // out, as no blank precedes it.
    if (c >= 'C' && c <= 'G' && i > 0 && text[i - 1] == ' ') places.push_back({line, character, c});
    ++character;
  }
  return places;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty, or size()
// - 1 wraps round.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  // Rounds to the nearest rank: 2000 values at 0.99 give 1979.51, so index 1979, with 20 values
  // above it.
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

const std::string kUri = "file:///bench/song.NVS";

void start(ServerProcess& server, const std::string& text) {
  server.send({{"jsonrpc", "2.0"},
               {"id", 1},
               {"method", "initialize"},
               {"params", {{"capabilities", Json::object()}}}});
  server.await_answer(1);
  server.send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
  server.send({{"jsonrpc", "2.0"},
               {"method", "textDocument/didOpen"},
               {"params",
                {{"textDocument",
                  {{"uri", kUri}, {"languageId", "nuvor"}, {"version", 1}, {"text", text}}}}}});
  // Waiting here keeps the first full analysis out of the first timed change.
  server.await_diagnostics(1);
}

// One character changed at a note and the diagnostics awaited: ms.
double change(ServerProcess& server, const Place& at, std::int64_t version) {
  // A C becomes D at version 2 and C again at version 3; a G becomes C, then G.
  const char letter = version % 2 == 0 ? (at.letter == 'C' ? 'D' : 'C') : at.letter;
  // The end is exclusive, so one character replaces one and every Place found earlier stays valid.
  const Json range = {{"start", {{"line", at.line}, {"character", at.character}}},
                      {"end", {{"line", at.line}, {"character", at.character + 1}}}};
  const Json message = {
      {"jsonrpc", "2.0"},
      {"method", "textDocument/didChange"},
      {"params",
       {{"textDocument", {{"uri", kUri}, {"version", version}}},
        {"contentChanges", Json::array({{{"range", range}, {"text", std::string(1, letter)}}})}}}};
  // The message is built before the clock starts, but turning it into text and parsing the replies
  // are timed.
  const double begin = now_ms();
  server.send(message);
  server.await_diagnostics(version);
  return now_ms() - begin;
}

void report(const char* what, double measured, double target, const char* unit) {
  std::printf("%-62s %8.3f %s   target <= %g %s   %s\n", what, measured, unit, target, unit,
              measured <= target ? "met" : "MISSED");
}

// Changes always at the same note, so that each change undoes the one before.
std::vector<double> timed_changes(ServerProcess& server, const Place& at, int count,
                                  std::int64_t& version) {
  std::vector<double> ms;
  // From version 1 the first change is version 2. An even count ends on an odd version, with the
  // original letter back.
  for (int i = 0; i < count; ++i) ms.push_back(change(server, at, ++version));
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nuvor_bench_lsp NUVOR_LSP SMALL.NVS LARGE.NVS\n");
    return 2;
  }
  // Writing to a dead server then returns an error instead of killing the benchmark.
  signal(SIGPIPE, SIG_IGN);
  const std::string program = argv[1];
  const std::string small = read_text(argv[2]);
  const std::string large = read_text(argv[3]);
  std::printf("nuvor-lsp over pipes, scripted client; %s and %s\n", argv[2], argv[3]);

  {
    ServerProcess server(program);
    start(server, small);
    const std::vector<Place> notes = note_letters(small);
    // The source must hold at least one matching note.
    const Place middle = notes[notes.size() / 2];
    std::int64_t version = 1;
    const std::vector<double> ms = timed_changes(server, middle, 2000, version);
    report("diagnostics after a one-character change, 10k notes, p99", percentile(ms, 0.99), 2,
           "ms");
    std::printf("%-62s %8.3f ms\n", "  (median)", percentile(ms, 0.5));

    // A fixed seed picks the same notes in every run.
    std::mt19937 random(2024);
    std::vector<double> hovers;
    for (int i = 0; i < 2000; ++i) {
      const Place& at = notes[random() % notes.size()];
      const Json request = {{"jsonrpc", "2.0"},
                            {"id", 100 + i},
                            {"method", "textDocument/hover"},
                            {"params",
                             {{"textDocument", {{"uri", kUri}}},
                              {"position", {{"line", at.line}, {"character", at.character}}}}}};
      const double begin = now_ms();
      server.send(request);
      server.await_answer(100 + i);
      hovers.push_back(now_ms() - begin);
    }
    report("hover on a note, 10k notes, p99", percentile(hovers, 0.99), 1, "ms");
    std::printf("%-62s %8.3f ms\n", "  (median)", percentile(hovers, 0.5));
  }
  {
    ServerProcess server(program);
    start(server, large);
    const std::vector<Place> notes = note_letters(large);
    std::int64_t version = 1;
    const std::vector<double> ms = timed_changes(server, notes[notes.size() / 2], 300, version);
    report("diagnostics after a one-character change, 100k notes, p99", percentile(ms, 0.99), 20,
           "ms");
    std::printf("%-62s %8.3f ms\n", "  (median)", percentile(ms, 0.5));
  }
  {
    // Each change at another note of the 10k piece, so that the text moves
    // all over; every change awaited.
    ServerProcess server(program);
    start(server, small);
    const std::vector<Place> notes = note_letters(small);
    std::int64_t version = 1;
    // i / 2 visits each note twice running: i = 0 alters note 0 at version 2 and i = 1 restores it
    // at version 3. The loop from 100 keeps this pairing.
    for (int i = 0; i < 100; ++i) change(server, notes[(i / 2) % notes.size()], ++version);
    const long after_100 = server.rss_kib();
    for (int i = 100; i < 10000; ++i) change(server, notes[(i / 2) % notes.size()], ++version);
    const long after_10000 = server.rss_kib();
    std::printf("%-62s %8ld KiB\n", "resident memory after 100 changes", after_100);
    std::printf("%-62s %8ld KiB\n", "resident memory after 10,000 changes", after_10000);
    // Dividing by 1024 turns KiB into MiB; a shrinking server gives a negative figure, which
    // counts as met.
    report("growth from 100 to 10,000 changes",
           static_cast<double>(after_10000 - after_100) / 1024.0, 1, "MiB");
  }
  return 0;
}
