/*
 * Passes filled blocks from the maker's thread to a user thread through a ring, with running
 * counts instead of flags: handed_ counts blocks given, used_ those done with, and a count modulo
 * block_count_ picks the slot. The mutex guards both counts and the sizes, and changed_ wakes
 * either side. When no thread runs, the same user_ call happens on the maker's thread, so the
 * order of the bytes holds.
 */
#include "driver/hand_off.hpp"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include <system_error>
#include <utility>

namespace nuvor {

int current_cpu() {
#if defined(__linux__)
  return ::sched_getcpu();
#else
  return -1;
#endif
}

void keep_off_cpu(int cpu) {
#if defined(__linux__)
  if (cpu < 0 || cpu >= CPU_SETSIZE) return;
  cpu_set_t allowed;
  if (::pthread_getaffinity_np(::pthread_self(), sizeof allowed, &allowed) != 0) return;
  // With one CPU allowed, clearing it would leave an empty set, so the thread stays put.
  if (!CPU_ISSET(cpu, &allowed) || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(cpu, &allowed);
  // Only a hint: where the system refuses it, the thread runs as before.
  (void)::pthread_setaffinity_np(::pthread_self(), sizeof allowed, &allowed);
#else
  (void)cpu;
#endif
}

HandOff::HandOff(std::size_t block_size, std::size_t block_count, User user)
    : block_size_(block_size),
      block_count_(block_count < 2 ? 2 : block_count),
      user_(std::move(user)),
      blocks_(std::make_unique_for_overwrite<char[]>(block_size_ * block_count_)),
      sizes_(std::make_unique<std::size_t[]>(block_count_)) {
  fill_block();
}

bool HandOff::publish() {
  if (!thread_.joinable() && !alone_) {
    try {
      // The capture calls current_cpu() on the maker's thread; inside the body it would give the
      // new thread's own CPU.
      thread_ = std::thread([this, maker_cpu = current_cpu()] {
        keep_off_cpu(maker_cpu);
        user_loop();
      });
    } catch (const std::system_error&) {
      alone_ = true;  // no thread to be had: the bytes are used here instead
    }
  }
  if (alone_) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sizes_[filling_ % block_count_] = filled();
    handed_ = filling_ + 1;
  }
  changed_.notify_all();
  ++filling_;
  return true;
}

void HandOff::hand_over() {
  if (!publish()) {
    user_(block(filling_), filled());
    fill_block();
    return;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The next block is free once the user is done with what it held one
    // round of the ring ago.
    changed_.wait(lock, [this] { return handed_ - used_ < block_count_; });
  }
  fill_block();
}

void HandOff::user_loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return used_ != handed_ || closing_; });
    if (used_ == handed_) return;  // closing, with nothing left
    const char* bytes = block(used_);
    const std::size_t size = sizes_[used_ % block_count_];
    // Unlocked while the bytes are used, so the maker can publish meanwhile; used_ grows only
    // afterwards, which keeps this slot from being overwritten.
    lock.unlock();
    user_(bytes, size);
    lock.lock();
    ++used_;
    changed_.notify_all();
  }
}

void HandOff::finish() {
  // The destructor calls this too, so a second call must do nothing.
  if (finished_) return;
  finished_ = true;
  if (!thread_.joinable()) {
    if (filled() != 0) user_(block(filling_), filled());
    fill_block();
    return;
  }
  if (filled() != 0) publish();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return used_ == handed_; });
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

}  // namespace nuvor
