/*
 * The calling thread copies bytes into one buffer while the writer thread stores the other with
 * the lock released. pending_ is the slot between them: hand_over() fills it, writer_loop()
 * empties it once the write is done, and each side waits on changed_ for the state it needs.
 * filling_, filled_ and finished_ belong to the calling thread alone, so they need no lock. A
 * failed write shows up in the result of a later write() or of finish().
 */
#include "driver/background_sink.hpp"

#include <cstring>

namespace nuvor {

BackgroundFdSink::BackgroundFdSink(int fd) : file_(fd) {
  buffers_[0] = std::make_unique_for_overwrite<char[]>(kBufferSize);
  buffers_[1] = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

BackgroundFdSink::~BackgroundFdSink() {
  finish();
}

bool BackgroundFdSink::write(const char* data, std::size_t size) {
  while (size != 0) {
    const std::size_t room = kBufferSize - filled_;
    const std::size_t n = size < room ? size : room;
    std::memcpy(buffers_[filling_].get() + filled_, data, n);
    filled_ += n;
    data += n;
    size -= n;
    // Handing over as soon as the buffer is full keeps room above zero, so every turn makes
    // progress. 300000 bytes written to an empty sink hand over twice and leave 37856 buffered.
    if (filled_ == kBufferSize) hand_over();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

void BackgroundFdSink::hand_over() {
  if (!writer_.joinable()) writer_ = std::thread([this] { writer_loop(); });
  std::unique_lock<std::mutex> lock(mutex_);
  // The writer may still be busy with the other buffer.
  changed_.wait(lock, [this] { return pending_ == nullptr; });
  pending_ = buffers_[filling_].get();
  pending_size_ = filled_;
  lock.unlock();
  changed_.notify_all();
  filling_ = 1 - filling_;
  filled_ = 0;
}

void BackgroundFdSink::writer_loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ != nullptr || closing_; });
    if (pending_ == nullptr) return;  // closing, with nothing left to write
    const char* data = pending_;
    const std::size_t size = pending_size_;
    const bool skip = failed_;  // after a failure the rest is not attempted
    lock.unlock();
    const bool ok = skip || file_.write(data, size);
    lock.lock();
    if (!ok) failed_ = true;
    // Cleared only after the write, because a null pending_ tells the calling thread that this
    // buffer may be filled again.
    pending_ = nullptr;
    changed_.notify_all();
  }
}

bool BackgroundFdSink::finish() {
  if (!finished_) {
    finished_ = true;
    if (writer_.joinable()) {
      if (filled_ != 0) hand_over();
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return pending_ == nullptr; });
        closing_ = true;
      }
      changed_.notify_all();
      writer_.join();
    } else if (filled_ != 0) {
      // A short listing never started the writer: one write from here.
      if (!file_.write(buffers_[filling_].get(), filled_)) failed_ = true;
    }
    filled_ = 0;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

}  // namespace nuvor
