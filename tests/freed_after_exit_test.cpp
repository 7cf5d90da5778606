// The helper that frees a large replaced file after the run: which files it
// takes, that it holds the file past its replacement and lets go once the
// run ends, and that it carries nothing of the run with it (descriptors,
// process group, the clean-up on a signal). Each run is a child process of the
// test, as the helper lives as long as the process that started it.
#include "io/freed_after_exit.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "io/interrupt_cleanup.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using nuvor::testing::TempDir;
namespace fs = std::filesystem;

struct FileId {
  dev_t device;
  ino_t inode;
};

FileId id_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_dev, info.st_ino};
}

// The processes other than this one that hold the file open.
std::vector<pid_t> holders(FileId file) {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0 || pid == ::getpid()) continue;
    const std::string fds = "/proc/" + std::string(entry->d_name) + "/fd";
    DIR* dir = ::opendir(fds.c_str());
    if (dir == nullptr) continue;
    while (const dirent* fd = ::readdir(dir)) {
      struct stat info {};
      if (fd->d_name[0] == '.') continue;
      if (::stat((fds + "/" + fd->d_name).c_str(), &info) == 0 && info.st_dev == file.device &&
          info.st_ino == file.inode) {
        found.push_back(pid);
        break;
      }
    }
    ::closedir(dir);
  }
  ::closedir(proc);
  return found;
}

int descriptors_of(pid_t pid) {
  int count = 0;
  DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (dir == nullptr) return -1;
  while (const dirent* fd = ::readdir(dir)) count += fd->d_name[0] != '.';
  ::closedir(dir);
  return count;
}

// True once no process holds the file, polled for at most ten seconds.
bool let_go(FileId file) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!holders(file).empty()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// True once the helper has left the run's process group and closed all but its
// two descriptors, polled for at most ten seconds: it does so on its own
// time after the fork.
bool settled(pid_t helper, pid_t run) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::getpgid(helper) == ::getpgid(run) || descriptors_of(helper) != 2) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void make_file(const fs::path& path, std::int64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// A run in a child process: `before` runs first, then free_after_exit(path);
// the child then says so and lives on until end() lets it go.
class RunInChild {
 public:
  template <typename Before>
  RunInChild(const fs::path& path, Before before) {
    int ready[2];
    int go[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(go), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      before();
      free_after_exit(path.string());
      (void)!::write(ready[1], "r", 1);
      char byte;
      (void)!::read(go[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    pollfd wait{ready[0], POLLIN, 0};
    EXPECT_EQ(::poll(&wait, 1, 10000), 1) << "the run did not come back from free_after_exit";
    ::close(ready[0]);
  }
  explicit RunInChild(const fs::path& path) : RunInChild(path, [] {}) {}
  ~RunInChild() { end(); }

  pid_t pid() const { return pid_; }
  // Lets the run end and waits for it; its status.
  int end() {
    if (go_ >= 0) {
      ::close(go_);
      go_ = -1;
      ::waitpid(pid_, &status_, 0);
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  int status_ = 0;
};

struct Shape {
  const char* what;
  std::int64_t size;
  bool second_name;
  bool through_link;
  bool held;
};

TEST(FreedAfterExit, ALargeFileWithOneNameIsHeldUntilTheRunEnds) {
  const Shape shapes[] = {
      {"a large file", kFreedAfterExitFrom, false, false, true},
      {"a small file", kFreedAfterExitFrom - 1, false, false, false},
      {"a large file with a second name", kFreedAfterExitFrom * 2, true, false, false},
      {"a name that is a symbolic link", kFreedAfterExitFrom * 2, false, true, false},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    TempDir dir;
    const fs::path file = dir.path() / "song.NVD";
    make_file(file, shape.size);
    if (shape.second_name) fs::create_hard_link(file, dir.path() / "copy.NVD");
    fs::path named = file;
    if (shape.through_link) {
      named = dir.path() / "link.NVD";
      fs::create_symlink(file, named);
    }
    const FileId id = id_of(file);
    RunInChild run(named);
    const std::vector<pid_t> held = holders(id);
    ASSERT_EQ(held.size(), shape.held ? 1u : 0u);
    if (!shape.held) continue;
    const pid_t helper = held.front();
    EXPECT_NE(helper, run.pid());
    EXPECT_TRUE(settled(helper, run.pid()))
        << "the helper keeps the run's process group or more than the held file and the pipe";
    // Replaced: the helper's hold outlasts the name.
    fs::remove(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(holders(id), held);
    EXPECT_EQ(run.end(), 0);
    EXPECT_TRUE(let_go(id)) << "the helper still holds the file after the run ended";
  }
  // No file at all: nothing to hold, and no trouble.
  TempDir dir;
  RunInChild run(dir.path() / "missing.NVD");
  EXPECT_EQ(run.end(), 0);
}

// A signal meant for the run's clean-up (which removes its new files) must
// not run that clean-up in the helper.
TEST(FreedAfterExit, TheHelperDoesNotRunTheRunsCleanUp) {
  TempDir dir;
  const fs::path old_file = dir.path() / "song.NVD";
  const fs::path new_file = dir.path() / ".song.NVD.new";
  make_file(old_file, kFreedAfterExitFrom);
  make_file(new_file, 10);
  const FileId id = id_of(old_file);
  RunInChild run(old_file, [&] {
    remove_files_on_interrupt();
    InterruptsHeld held;
    list_for_removal(new_file.string());
  });
  const std::vector<pid_t> held = holders(id);
  ASSERT_EQ(held.size(), 1u);
  ASSERT_TRUE(settled(held.front(), run.pid()));
  ASSERT_EQ(::kill(held.front(), SIGTERM), 0);
  EXPECT_TRUE(let_go(id));
  EXPECT_TRUE(fs::exists(new_file)) << "the helper removed the run's new file";
  // The run's own handler still does its job.
  ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
  const int status = run.end();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_FALSE(fs::exists(new_file));
}

}  // namespace
}  // namespace nuvor
