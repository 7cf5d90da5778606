#include "io/hand_off.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nuvor {

namespace {

// Maps in the pages of [begin, begin + size) ready for writing, without
// touching what they hold; where the system cannot, they are mapped in
// as they are first written instead.
void fault_in(char* begin, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(begin) + size) / page * page;
  if (end > first)
    (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)size;
#endif
}

// Copies `lines` whole lines from `from` to `to`, both on a line's
// boundary, around the cache where the processor can: see hand_off.hpp.
void copy_lines(char* to, const char* from, std::size_t lines, std::size_t line) {
#if defined(__SSE2__)
  static_assert(sizeof(__m128i) == 16);
  const std::size_t pieces = lines * line / sizeof(__m128i);
  auto* t = reinterpret_cast<__m128i*>(to);
  const auto* f = reinterpret_cast<const __m128i*>(from);
  for (std::size_t k = 0; k < pieces; ++k) _mm_stream_si128(t + k, _mm_load_si128(f + k));
#else
  std::memcpy(to, from, lines * line);
#endif
}

// The stores copy_lines made are seen by other threads before any store
// that follows (the lock that hands a block over among them).
void order_copies() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace

HandOff::HandOff(std::size_t block_size, std::size_t block_count, User user, Done done)
    : block_size_(block_size),
      block_count_(block_count < 2 ? 2 : block_count),
      wake_after_(block_count_ < kWakeAfter ? block_count_ : kWakeAfter),
      user_(std::move(user)),
      done_(std::move(done)),
      blocks_(std::make_unique_for_overwrite<char[]>(block_size_ * block_count_ + kLine)),
      sizes_(std::make_unique<std::size_t[]>(block_count_)) {
  const auto start = reinterpret_cast<std::uintptr_t>(blocks_.get());
  ring_ = blocks_.get() + (kLine - start % kLine) % kLine;
  fill_block();
}

void HandOff::drain_stage(bool all) {
  const std::size_t used = static_cast<std::size_t>(next_ - stage_);
  char* const to = block(filling_) + drained_;
  // Blocks that do not start on a line's boundary take the bytes as they are.
  if (block_size_ % kLine != 0) {
    std::memcpy(to, stage_, used);
    drained_ += used;
    next_ = stage_;
    return;
  }
  const std::size_t lines = used / kLine;
  copy_lines(to, stage_, lines, kLine);
  const std::size_t moved = lines * kLine;
  const std::size_t rest = used - moved;
  if (all) {
    std::memcpy(to + moved, stage_ + moved, rest);
    order_copies();
    drained_ += used;
    next_ = stage_;
    return;
  }
  // The partial last line waits on the stage for the rest of its bytes.
  std::memmove(stage_, stage_ + moved, rest);
  drained_ += moved;
  next_ = stage_ + rest;
}

void HandOff::make_room(std::size_t n) {
  if (block_size_ - filled() >= n) {
    drain_stage(false);
    limit_stage();
    if (static_cast<std::size_t>(limit_ - next_) >= n) return;
  }
  hand_over();
}

bool HandOff::publish() {
  // No thread to be had: the bytes are used here instead.
  if (!thread_.running() && !alone_) alone_ = !thread_.start(&HandOff::run_user_loop, this);
  if (alone_) return false;
  pass_on(false);
  return true;
}

void HandOff::pass_on(bool last) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (filled() != 0) {
      sizes_[filling_ % block_count_] = filled();
      handed_ = ++filling_;
    }
    closing_ = last;
    // A user at work finds the block by itself when it is done with the
    // one in hand.
    if (user_asleep_ && (last || handed_ - used_ >= wake_after_)) {
      user_asleep_ = false;
      wake = true;
    }
  }
  if (wake) changed_.notify_all();
}

void HandOff::hand_over() {
  drain_stage(true);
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

void* HandOff::run_user_loop(void* self) {
  static_cast<HandOff*>(self)->user_loop();
  return nullptr;
}

void HandOff::user_loop() {
  // The maker is filling the second block by now.
  fault_in(block(1), (block_count_ - 1) * block_size_);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (used_ == handed_ && !closing_) {
      user_asleep_ = true;
      changed_.wait(lock);
    }
    user_asleep_ = false;
    if (used_ == handed_) {  // closing, with nothing left
      lock.unlock();
      if (done_) done_();
      return;
    }
    const char* bytes = block(used_);
    const std::size_t size = sizes_[used_ % block_count_];
    lock.unlock();
    user_(bytes, size);
    lock.lock();
    ++used_;
    changed_.notify_all();
  }
}

void HandOff::finish() {
  if (finished_) return;
  finished_ = true;
  drain_stage(true);
  if (!thread_.running()) {
    if (filled() != 0) user_(block(filling_), filled());
    fill_block();
    if (done_) done_();
    return;
  }
  // The last block and the word that it is the last go together: the
  // user's thread then ends without being woken once more, and the maker
  // waits only for that.
  pass_on(true);
  thread_.join();
}

}  // namespace nuvor
