// The lines of an open source file (or of the copy of a pipe kept as it was
// read), read again for the excerpts under nvs2mid's reports. The file is read
// with pread, so the compile's own reading is not disturbed, and the text
// rules of the compile apply: carriage returns vanish and a Ctrl-Z ends the
// text. Lines are found by reading on from the last one asked for, so
// asking for them in order reads the file once; memory holds one line.
#pragma once

#include <cstdint>
#include <string>

#include "core/compiler_diagnostics.hpp"

namespace nuvor {

class FileLines final : public SourceLines {
 public:
  explicit FileLines(int fd) : fd_(fd) {}
  bool line(std::uint32_t line, std::string& text) override;

 private:
  // The next byte of the text from `offset_` on, or -1 at its end.
  int next_byte();

  int fd_;
  std::uint32_t line_ = 1;        // the line reached
  std::uint64_t line_start_ = 0;  // where it starts in the file
  std::uint64_t offset_ = 0;      // the next byte to read, carriage returns included
  bool ended_ = false;            // a Ctrl-Z was met
  char buffer_[4096];
  std::uint64_t buffer_offset_ = 0;
  std::size_t buffer_size_ = 0;
};

}  // namespace nuvor
