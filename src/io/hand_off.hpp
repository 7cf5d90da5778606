// Bytes made on one thread and used on another, in order, through a ring of
// fixed blocks: the maker fills one block while the user works through the
// ones handed over before it. With more than two blocks, a pause on the
// user's side (the file system freeing an old listing, the user's thread
// waiting for a core) costs the maker nothing until the whole ring is full.
// The user's thread starts with the first full block, so a short run never
// starts it and uses its bytes on the maker's thread at the finish. Its
// first job is to fault in the rest of the ring, which the maker would
// otherwise do page by page on its own time as it first fills each block.
//
// The maker never writes the ring itself a few bytes at a time. A cache
// line the user has read lies in the user's core's cache; a store to it a
// round of the ring later must first take the line back, and a record a few
// bytes long gave the maker a stall of that kind every dozen records (at a
// million notes about a sixth of the compile). So the bytes go first to a
// small stage that only the maker touches, which stays in its own cache, and
// from there to the ring a whole line at a time, with stores that bypass
// the cache: the lines reach memory without being fetched first, and the
// user reads them from there.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "io/side_thread.hpp"

namespace nuvor {

class HandOff {
 public:
  // Called with each block, in the order the bytes were made.
  using User = std::function<void(const char* bytes, std::size_t size)>;
  // Called once after the last block, on the same thread as the user.
  using Done = std::function<void()>;

  // `block_count` is at least two. The blocks are taken from the system as
  // one piece left untouched until used, so a run that never starts the
  // user's thread keeps all but the first out of its memory.
  HandOff(std::size_t block_size, std::size_t block_count, User user, Done done = nullptr);
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;
  ~HandOff() { finish(); }

  // The most a claim may ask for, whatever the block size.
  static constexpr std::size_t kMostClaim = 4032;

  // Room for `n` bytes, at most the block size and kMostClaim, in the block
  // being filled; commit() then says how many of them were used.
  char* claim(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - next_) < n) make_room(n);
    return next_;
  }
  void commit(std::size_t used) { next_ += used; }
  std::size_t block_size() const { return block_size_; }

  // Hands over what is left and waits until the user has had every byte
  // and is done.
  void finish();

 private:
  static constexpr std::size_t kLine = 64;
  static constexpr std::size_t kStageSize = kMostClaim + kLine;

  // Makes room for a claim of `n` bytes: moves the stage's whole lines to
  // the block, or hands the block over when it has no room left.
  void make_room(std::size_t n);
  // Moves the stage's bytes to the block being filled: its whole lines, and
  // with `all` the rest too; else the partial last line stays on the stage.
  void drain_stage(bool all);
  // Gives the filled block to the user's thread and waits, if need be,
  // until the next block of the ring is free to fill.
  void hand_over();
  // Gives the filled block to the user's thread; false when there is no
  // such thread and none can be started.
  bool publish();
  // Gives the block being filled, unless it is empty, to the user's
  // thread; with `last`, also says that nothing more will come.
  void pass_on(bool last);
  // The block that is the `n`th to be filled, counting from 0.
  char* block(std::size_t n) const { return ring_ + n % block_count_ * block_size_; }
  // Bytes in the block being filled, on the stage or moved from it.
  std::size_t filled() const { return drained_ + static_cast<std::size_t>(next_ - stage_); }
  // Starts filling the `filling_`th block from its beginning.
  void fill_block() {
    drained_ = 0;
    next_ = stage_;
    limit_stage();
  }
  // The stage holds no more than the block has room for.
  void limit_stage() {
    const std::size_t room = block_size_ - drained_;
    limit_ = stage_ + (room < kStageSize ? room : kStageSize);
  }
  void user_loop();
  static void* run_user_loop(void* self);

  // A user that sleeps for want of bytes is woken once this many blocks
  // wait for it (or the ring is full, or the last has come), not for each:
  // waking a thread on another CPU costs the maker some microseconds each
  // time, and the user, being the quicker, would sleep again after every
  // block. The few blocks it finds at the finish are the price.
  static constexpr std::size_t kWakeAfter = 3;

  const std::size_t block_size_;
  const std::size_t block_count_;
  const std::size_t wake_after_;  // kWakeAfter, or the whole ring if smaller
  User user_;
  Done done_;
  std::unique_ptr<char[]> blocks_;
  char* ring_ = nullptr;  // blocks_, from its first whole line
  // The size of each block handed over, by its place in the ring.
  std::unique_ptr<std::size_t[]> sizes_;
  std::size_t filling_ = 0;  // the count of blocks handed over before this one
  // The free part of the stage.
  char* next_ = nullptr;
  char* limit_ = nullptr;
  // The bytes of the block being filled that have left the stage: whole
  // lines until the block is handed over.
  std::size_t drained_ = 0;
  // On the maker's side only, on lines of its own.
  alignas(kLine) char stage_[kStageSize];
  bool finished_ = false;
  bool alone_ = false;  // the system would not start the user's thread

  // Shared with the user's thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t handed_ = 0;  // blocks handed over so far
  std::size_t used_ = 0;    // blocks the user is done with
  bool closing_ = false;
  bool user_asleep_ = false;  // waiting for a block, and not yet woken

  SideThread thread_;
};

}  // namespace nuvor
