// Bytes made on one thread and used on another, in order, through two
// fixed blocks: the maker fills one while the user works through the other.
// The user's thread starts with the first full block, so a short run never
// starts it and uses its bytes on the maker's thread at the finish.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace nuvor {

class HandOff {
 public:
  // Called with each block, in the order the bytes were made.
  using User = std::function<void(const char* bytes, std::size_t size)>;

  HandOff(std::size_t block_size, User user);
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;
  ~HandOff() { finish(); }

  // Room for `n` bytes, at most the block size, in the block being filled;
  // commit() then says how many of them were used.
  char* claim(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - next_) < n) hand_over();
    return next_;
  }
  void commit(std::size_t used) { next_ += used; }
  std::size_t block_size() const { return block_size_; }

  // Hands over what is left and waits until the user has had every byte.
  void finish();

 private:
  // Gives the filled block to the user's thread and waits, if need be,
  // until the other block is free to fill.
  void hand_over();
  // Bytes in the block being filled.
  std::size_t filled() const { return static_cast<std::size_t>(next_ - blocks_[filling_].get()); }
  // Starts filling block `k` from its beginning.
  void fill_block(int k) {
    filling_ = k;
    next_ = blocks_[k].get();
    limit_ = next_ + block_size_;
  }
  void user_loop();

  const std::size_t block_size_;
  User user_;
  std::unique_ptr<char[]> blocks_[2];
  int filling_ = 0;  // the block being filled
  // The free part of the block being filled.
  char* next_ = nullptr;
  char* limit_ = nullptr;
  bool finished_ = false;
  bool alone_ = false;  // the system would not start the user's thread

  // Shared with the user's thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* pending_ = nullptr;  // a block handed over and not yet used
  std::size_t pending_size_ = 0;
  bool closing_ = false;

  std::thread thread_;
};

}  // namespace nuvor
