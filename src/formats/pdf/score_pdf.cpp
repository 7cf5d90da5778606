/*
 * Makes a marked PDF of a MusicXML score by running musicxml2ly and then lilypond as child
 * processes in a temporary folder. engrave_score() leads: it finds both tools, has the callback
 * write the score, converts it, engraves it and copies the PDF to the sink. Each step reads the
 * file the step before it left, so the first failure ends the work and comes back as text; an
 * empty string means success. looks_like_our_pdf() recognises the mark put in on the way.
 */
#include "formats/pdf/score_pdf.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

extern char** environ;

namespace nuvor {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

constexpr std::string_view kMissingTools =
    "printing a score needs musicxml2ly and lilypond on the PATH (Debian's lilypond package)";

// The program's path in the first folder of the PATH that holds it as an
// executable file; folders that are not absolute are passed over, so that
// the current folder never supplies one.
std::string find_on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  // The fallback serves only when PATH is not set at all; a PATH that is set but empty finds
  // nothing.
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    // An empty entry, as at the start of ":/usr/bin", by convention means the current folder, so
    // it is passed over too.
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate = std::string(folder) + "/" + std::string(program);
    struct stat info;
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

// A private folder of its own, removed with everything in it at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (base / "nvs2mid-score-XXXXXX").string();
    // mkdtemp() writes the name it chose over the X's, so it needs a string it may change. On
    // failure path_ stays empty, which engrave_score() tests and which keeps the destructor from
    // removing anything.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `argv` in `folder`, standard input from /dev/null and its output to
// `log`; true when it exited with status 0.
bool run_in(const std::filesystem::path& folder, const std::vector<std::string>& argv,
            const std::filesystem::path& log) {
  // These pointers borrow the strings of argv, which must stay unchanged until the spawn; the list
  // has to end in a null pointer.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in the order they are added. The log is opened before the change of folder, so
  // a relative path still counts from the caller's folder. Appending keeps the first tool's output
  // when the second one runs.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  // posix_spawn() does not search the PATH, so args[0] has to be the full path from
  // find_on_path().
  const int failed = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  int status = 0;
  // A signal may interrupt the wait while the child still runs; only then is it tried again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child ended by a signal has no exit status and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The last line of what a tool printed, to say why it failed.
std::string last_line_of(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  return last;
}

// Overwrites the first comment line after the header and binary marker
// with the mark, padded with blanks to its length.
void mark_as_ours(std::string& pdf) {
  // The mark replaces bytes and never inserts any, because a PDF's cross-reference table holds
  // byte offsets that a longer line would shift. With a mark of 20 characters, a comment line of
  // 30 ends in 10 blanks. When the third line is no comment, or is too short for the mark, the PDF
  // stays as it is.
  std::size_t line = 0;
  for (int skipped = 0; skipped < 2; ++skipped) {
    line = pdf.find('\n', line);
    if (line == std::string::npos) return;
    ++line;
  }
  if (line >= pdf.size() || pdf[line] != '%') return;
  const std::size_t end = pdf.find('\n', line);
  if (end == std::string::npos || end - line < kPdfMark.size()) return;
  pdf.replace(line, kPdfMark.size(), kPdfMark);
  for (std::size_t i = line + kPdfMark.size(); i < end; ++i) pdf[i] = ' ';
}

class FileByteSink final : public ByteSink {
 public:
  explicit FileByteSink(const std::filesystem::path& path) : out_(path, std::ios::binary) {}
  bool write(const char* data, std::size_t size) override {
    out_.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(out_);
  }
  // Buffered bytes may fail to reach the disk only here, so a score counts as written only once
  // this returns true.
  bool close() {
    out_.close();
    return static_cast<bool>(out_);
  }

 private:
  std::ofstream out_;
};

}  // namespace

std::string engrave_score(const std::function<std::string(ByteSink&)>& write_score, ByteSink& out) {
  const std::string converter = find_on_path("musicxml2ly");
  const std::string engraver = find_on_path("lilypond");
  if (converter.empty() || engraver.empty()) return std::string(kMissingTools) + "; can't write";
  // Declared before the streams, so it is destroyed after them, and every return below removes the
  // folder.
  const TemporaryFolder folder;
  if (folder.path().empty()) return "can't make a temporary folder to engrave";
  const std::filesystem::path log = folder.path() / "engraving.log";
  {
    FileByteSink score(folder.path() / "score.musicxml");
    const std::string problem = write_score(score);
    if (problem == "can't write" || (problem.empty() && !score.close())) {
      return "can't write the score to engrave; can't write";
    }
    // Such a message is passed on unchanged, since an addition would come between it and the name.
    if (problem.ends_with(" for")) return problem;  // the file's name follows
    if (!problem.empty()) return problem + "; can't write";
  }
  if (!run_in(folder.path(), {converter, "--output=score.ly", "score.musicxml"}, log)) {
    return "musicxml2ly failed (" + last_line_of(log) + "); can't write";
  }
  if (!run_in(folder.path(), {engraver, "--pdf", "--output=score", "score.ly"}, log)) {
    return "lilypond failed (" + last_line_of(log) + "); can't write";
  }
  std::ifstream in(folder.path() / "score.pdf", std::ios::binary);
  if (!in) return "lilypond wrote no PDF; can't write";
  // The mark goes into the first block; the rest streams through.
  std::string block(kBlock, '\0');
  for (bool first = true;; first = false) {
    // The last read usually comes up short and sets the stream's fail state, so the count decides
    // and not the state: 150000 bytes come as 65536, 65536 and 18928, then 0 ends the loop.
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    std::string_view bytes(block.data(), got);
    if (first) {
      std::string head(bytes);
      mark_as_ours(head);
      if (!out.write(head.data(), head.size())) return "can't write";
    } else if (!out.write(bytes.data(), bytes.size())) {
      return "can't write";
    }
  }
  // bad() and not fail(), which is also set by simply reaching the end.
  return in.bad() ? "can't read the engraved PDF; can't write" : std::string();
}

bool looks_like_our_pdf(std::string_view head) {
  if (!head.starts_with("%PDF-")) return false;
  const std::size_t at = head.find(kPdfMark);
  // The mark counts only at the start of a line, where mark_as_ours() puts it; the test of at
  // keeps the index before it in range.
  return at != std::string_view::npos && at > 0 && head[at - 1] == '\n';
}

}  // namespace nuvor
