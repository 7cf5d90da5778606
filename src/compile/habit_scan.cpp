#include "compile/habit_scan.hpp"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace nuvor {

HabitScan::HabitScan(int fd, const HintSwitches& switches)
    : fd_(fd), finder_(*this, switches), thread_([this] { read_all(); }) {}

HabitScan::~HabitScan() {
  finish();
}

void HabitScan::finish() {
  if (thread_.joinable()) thread_.join();
}

void HabitScan::found(Hint&& hint) {
  if (hints_.size() < kKept) hints_.push_back(std::move(hint));
  ++found_;
}

void HabitScan::read_all() {
  constexpr std::size_t kChunk = 64 * 1024;
  const auto buffer = std::make_unique<char[]>(kChunk);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer.get(), kChunk, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      return;
    }
    if (n == 0) break;
    finder_.feed(buffer.get(), static_cast<std::size_t>(n));
    offset += n;
  }
  finder_.finish();
}

}  // namespace nuvor
