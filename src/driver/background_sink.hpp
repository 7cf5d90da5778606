// A file sink that writes on a thread of its own: the compile fills one
// buffer while the other goes to the file, so the time the system takes to
// store a long listing overlaps with the compile instead of adding to it.
// Bytes reach the file in the order they were written; memory stays fixed
// at the two buffers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "driver/byte_io.hpp"

namespace nuvor {

class BackgroundFdSink final : public ByteSink {
 public:
  // Writes to `fd`, which the caller owns and closes after finish().
  explicit BackgroundFdSink(int fd);
  BackgroundFdSink(const BackgroundFdSink&) = delete;
  BackgroundFdSink& operator=(const BackgroundFdSink&) = delete;
  ~BackgroundFdSink() override;

  // Takes the bytes; false once any earlier write to the file has failed.
  bool write(const char* data, std::size_t size) override;

  // Writes what is still buffered and waits until the file has it all.
  // True when every byte was written.
  bool finish();

 private:
  static constexpr std::size_t kBufferSize = 128 * 1024;

  // Hands the filled buffer to the writer and waits, if need be, until the
  // other one is free to fill.
  void hand_over();
  void writer_loop();

  FdSink file_;
  std::unique_ptr<char[]> buffers_[2];
  int filling_ = 0;         // the buffer the compile fills
  std::size_t filled_ = 0;  // bytes in it
  bool finished_ = false;

  // Shared with the writer thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* pending_ = nullptr;  // a buffer handed over and not yet written
  std::size_t pending_size_ = 0;
  bool closing_ = false;
  bool failed_ = false;

  std::thread writer_;  // started with the first full buffer
};

}  // namespace nuvor
