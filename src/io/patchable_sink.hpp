// A sink whose earlier bytes can be filled in afterwards: a MIDI track's
// length stands before the track, and is known only once it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/byte_io.hpp"

namespace nuvor {

class PatchableSink : public ByteSink {
 public:
  // Bytes written so far.
  virtual std::uint64_t position() const = 0;
  // Overwrites `size` bytes already written, from `offset` on.
  virtual bool patch(std::uint64_t offset, const char* data, std::size_t size) = 0;
};

// A regular file open for writing at its start; the caller owns and closes it.
class FdPatchableSink final : public PatchableSink {
 public:
  explicit FdPatchableSink(int fd) : fd_(fd), file_(fd) {}
  bool write(const char* data, std::size_t size) override;
  std::uint64_t position() const override { return position_; }
  bool patch(std::uint64_t offset, const char* data, std::size_t size) override;

 private:
  int fd_;
  FdSink file_;
  std::uint64_t position_ = 0;
};

// Appends to a string the caller owns.
class StringPatchableSink final : public PatchableSink {
 public:
  explicit StringPatchableSink(std::string& out) : out_(out) {}
  bool write(const char* data, std::size_t size) override {
    out_.append(data, size);
    return true;
  }
  std::uint64_t position() const override { return out_.size(); }
  bool patch(std::uint64_t offset, const char* data, std::size_t size) override {
    if (offset + size > out_.size()) return false;
    out_.replace(offset, size, data, size);
    return true;
  }

 private:
  std::string& out_;
};

}  // namespace nuvor
