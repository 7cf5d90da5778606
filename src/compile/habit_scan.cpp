#include "compile/habit_scan.hpp"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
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

// Out of memory the scan gives up as if the file could not be read: the
// program then compiles again with the hints beside it, where a failed
// allocation is reported as any other.
void HabitScan::read_all() {
  try {
    read_from_start();
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

void HabitScan::read_from_start() {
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
