// Runs a program as a child process and captures what it writes.
//
// A small fork/exec runner for end-to-end tests: the argument list is passed
// as it is (no shell), the environment can be inherited, edited or replaced,
// the child can start in any working directory, standard input comes from a
// string (empty by default, so a child that reads it sees end of input at
// once), and standard output, standard error and the exit status come back
// separately. A child that runs longer than the timeout is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace nuvor::testing {

struct ProcessOptions {
  // Arguments after the program name (argv[1] onwards).
  std::vector<std::string> args;
  // Working directory of the child; the parent's when empty.
  std::filesystem::path cwd;
  // Start from an empty environment instead of the parent's.
  bool clear_env = false;
  // Changes applied on top of the starting environment, by exact name:
  // a value sets the variable, std::nullopt removes it.
  std::map<std::string, std::optional<std::string>> env;
  // Bytes fed to the child's standard input, which is then closed.
  std::string stdin_data;
  // argv[0]; the program path when empty.
  std::string argv0;
  // The child is killed with SIGKILL after this long.
  std::chrono::milliseconds timeout{60000};
};

struct ProcessResult {
  std::string out;           // everything written on standard output
  std::string err;           // everything written on standard error
  int exit_code = -1;        // the exit status when the child exited, else -1
  int term_signal = 0;       // the signal that ended the child, else 0
  bool timed_out = false;    // the child was killed for running too long
  bool exec_failed = false;  // the program could not be started
  bool exited() const { return exit_code >= 0; }
};

namespace detail {

inline void set_nonblocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

inline void close_quietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

inline std::vector<std::string> build_environment(const ProcessOptions& options) {
  std::map<std::string, std::string> vars;
  if (!options.clear_env) {
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
      std::string_view entry(*e);
      const auto eq = entry.find('=');
      if (eq == std::string_view::npos) continue;
      vars.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }
  std::vector<std::string> out;
  out.reserve(vars.size());
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

}  // namespace detail

// Runs `program` with `options` and waits for it to end.
inline ProcessResult run_process(const std::filesystem::path& program,
                                 const ProcessOptions& options = {}) {
  // Everything the child needs is prepared before fork: the child only calls
  // async-signal-safe functions.
  const std::string program_path = program.string();
  std::vector<std::string> arg_strings;
  arg_strings.push_back(options.argv0.empty() ? program_path : options.argv0);
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_strings = detail::build_environment(options);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string cwd = options.cwd.string();

  int in_pipe[2], out_pipe[2], err_pipe[2], exec_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0 ||
      ::pipe2(exec_pipe, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }

  const pid_t pid = ::fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      ::close(fd);
    }
    ::close(exec_pipe[0]);
    ::signal(SIGPIPE, SIG_DFL);
    int error = 0;
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) {
      error = errno;
    } else {
      ::execve(program_path.c_str(), argv.data(), envp.data());
      error = errno;
    }
    // Tell the parent why the child could not start.
    ssize_t ignored = ::write(exec_pipe[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }

  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::close(exec_pipe[1]);
  int in_fd = in_pipe[1];
  int out_fd = out_pipe[0];
  int err_fd = err_pipe[0];
  detail::set_nonblocking(in_fd);
  detail::set_nonblocking(out_fd);
  detail::set_nonblocking(err_fd);

  ProcessResult result;
  std::size_t stdin_pos = 0;
  if (options.stdin_data.empty()) detail::close_quietly(in_fd);

  // A write to a child that has closed its input must not kill the test.
  struct sigaction ignore_pipe {
  }, old_pipe{};
  ignore_pipe.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore_pipe, &old_pipe);

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  char buffer[65536];
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    int out_index = -1, err_index = -1, in_index = -1;
    if (out_fd >= 0) {
      out_index = n;
      fds[n++] = {out_fd, POLLIN, 0};
    }
    if (err_fd >= 0) {
      err_index = n;
      fds[n++] = {err_fd, POLLIN, 0};
    }
    if (in_fd >= 0) {
      in_index = n;
      fds[n++] = {in_fd, POLLOUT, 0};
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    const int ready = ::poll(fds, static_cast<nfds_t>(n), static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int index, int& fd, std::string& into) {
      if (index < 0 || fds[index].revents == 0) return;
      for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
          into.append(buffer, static_cast<std::size_t>(got));
          continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        detail::close_quietly(fd);  // end of file or a hard error
        return;
      }
    };
    drain(out_index, out_fd, result.out);
    drain(err_index, err_fd, result.err);
    if (in_index >= 0 && fds[in_index].revents != 0) {
      if (fds[in_index].revents & (POLLERR | POLLHUP)) {
        detail::close_quietly(in_fd);
      } else {
        const ssize_t put = ::write(in_fd, options.stdin_data.data() + stdin_pos,
                                    options.stdin_data.size() - stdin_pos);
        if (put > 0) stdin_pos += static_cast<std::size_t>(put);
        if ((put < 0 && errno != EAGAIN && errno != EINTR) ||
            stdin_pos == options.stdin_data.size()) {
          detail::close_quietly(in_fd);
        }
      }
    }
  }
  detail::close_quietly(in_fd);
  detail::close_quietly(out_fd);
  detail::close_quietly(err_fd);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);

  int exec_error = 0;
  if (::read(exec_pipe[0], &exec_error, sizeof exec_error) == sizeof exec_error) {
    result.exec_failed = true;
  }
  ::close(exec_pipe[0]);
  return result;
}

// Runs `program` in `dir` as a user's plain run does: the compile's settings
// "DEV" and "DBG" are taken out of the environment unless `env` gives them.
inline ProcessResult run_in_dir(const std::filesystem::path& dir,
                                const std::filesystem::path& program, std::vector<std::string> args,
                                std::map<std::string, std::optional<std::string>> env = {}) {
  ProcessOptions options;
  options.args = std::move(args);
  options.cwd = dir;
  options.env = std::move(env);
  options.env.try_emplace("DEV", std::nullopt);
  options.env.try_emplace("DBG", std::nullopt);
  return run_process(program, options);
}

// A fresh, empty directory that is removed with everything in it at the end.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "nuvor-test") {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate =
          base /
          (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
      std::error_code ec;
      if (std::filesystem::create_directory(candidate, ec)) {
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary directory");
  }
  ~TempDir() {
    std::error_code ec;
    // Make everything removable again (tests may chmod files away).
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes `bytes` to the file `name` (relative to the directory), creating
  // the directories above it.
  std::filesystem::path write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path file = path_ / name;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
  }

  // The names of the entries directly in the directory, or in `sub`.
  std::set<std::string> entries(std::string_view sub = {}) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_ / sub)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

// The whole content of a file, or std::nullopt when it cannot be read.
inline std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when every line feed in `text` is preceded by a carriage return and
// no carriage return stands anywhere else.
inline bool all_lines_crlf(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

}  // namespace nuvor::testing
