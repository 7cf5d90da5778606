// Bytes held back beyond what a writer keeps in memory: an unnamed
// temporary file (gone with the process, however it ends), created on first
// use. A spool hands it a few bytes at a time, an event's record and then
// its place, so the bytes gather in a buffer of the file's own, made with
// the file, and go to it (and come back from it) a buffer at a time: a call
// into the C library for every record cost more than the record's event.
// Memory stays the same however much is held.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace nuvor {

class SpillFile {
 public:
  SpillFile() = default;
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;
  ~SpillFile();

  // Adds bytes after those held; false when the file could not be made or
  // written (the bytes are then lost, and failed() says so from then on).
  bool append(const char* data, std::size_t size);
  // Reads the held bytes from the first on, a piece at a time: call
  // start_reading() once, then read() until it returns 0.
  bool start_reading();
  std::size_t read(char* buffer, std::size_t capacity);
  // Forgets what is held, keeping the file for the next use.
  void clear();

  bool empty() const { return held_ == 0; }
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kBufferSize = 32 * 1024;

  // Writes the buffered bytes to the file.
  bool drain();
  // Fills the buffer from the file; false when nothing more came.
  bool refill();

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;   // writing: bytes in the buffer; reading: its end
  std::size_t taken_ = 0;  // reading: bytes of the buffer already read
  std::size_t held_ = 0;   // bytes appended and not yet read
  bool failed_ = false;
};

}  // namespace nuvor
