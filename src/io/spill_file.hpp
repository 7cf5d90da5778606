// Bytes held back beyond what a writer keeps in memory: an unnamed
// temporary file (gone with the process, however it ends), created on first
// use, written and read back through the C library's fixed buffer. Memory
// stays the same however much is held.
#pragma once

#include <cstddef>
#include <cstdio>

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
  std::FILE* file_ = nullptr;
  std::size_t held_ = 0;
  bool failed_ = false;
};

}  // namespace nuvor
