#include "driver/hand_off.hpp"

#include <system_error>
#include <utility>

namespace nuvor {

HandOff::HandOff(std::size_t block_size, User user)
    : block_size_(block_size), user_(std::move(user)) {
  blocks_[0] = std::make_unique_for_overwrite<char[]>(block_size_);
  blocks_[1] = std::make_unique_for_overwrite<char[]>(block_size_);
  fill_block(0);
}

void HandOff::hand_over() {
  if (!thread_.joinable() && !alone_) {
    try {
      thread_ = std::thread([this] { user_loop(); });
    } catch (const std::system_error&) {
      alone_ = true;  // no thread to be had: the bytes are used here instead
    }
  }
  if (alone_) {
    user_(blocks_[filling_].get(), filled());
    fill_block(filling_);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // The user may still be busy with the other block.
  changed_.wait(lock, [this] { return pending_ == nullptr; });
  pending_ = blocks_[filling_].get();
  pending_size_ = filled();
  lock.unlock();
  changed_.notify_all();
  fill_block(1 - filling_);
}

void HandOff::user_loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ != nullptr || closing_; });
    if (pending_ == nullptr) return;  // closing, with nothing left
    const char* bytes = pending_;
    const std::size_t size = pending_size_;
    lock.unlock();
    user_(bytes, size);
    lock.lock();
    pending_ = nullptr;
    changed_.notify_all();
  }
}

void HandOff::finish() {
  if (finished_) return;
  finished_ = true;
  if (!thread_.joinable()) {
    if (filled() != 0) user_(blocks_[filling_].get(), filled());
    fill_block(filling_);
    return;
  }
  if (filled() != 0) hand_over();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return pending_ == nullptr; });
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

}  // namespace nuvor
