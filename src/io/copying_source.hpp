// A source read once whose bytes are wanted again afterwards (a page shows
// the text it plays; a report shows the line of a pipe read already): every
// byte read passes through to the reader and into an unnamed temporary
// file, gone with the process however it ends. Memory stays the same
// however long the source is.
#pragma once

#include <cstddef>

#include "io/byte_io.hpp"

namespace nuvor {

class CopyingSource final : public ByteSource {
 public:
  // Makes the copy's file at once, so that fd() serves from the start.
  explicit CopyingSource(ByteSource& from);
  CopyingSource(const CopyingSource&) = delete;
  CopyingSource& operator=(const CopyingSource&) = delete;
  ~CopyingSource() override;

  std::size_t read(char* buffer, std::size_t capacity) override;

  // The copy, open for pread; -1 when it could not be made.
  int fd() const { return fd_; }
  // Whether the copy lost bytes, and the errno of why.
  bool failed() const { return failed_; }
  int error() const { return error_; }

  // Reads the copy from its first byte, without disturbing fd()'s users.
  class Replay final : public ByteSource {
   public:
    explicit Replay(const CopyingSource& copy) : fd_(copy.fd_) {}
    std::size_t read(char* buffer, std::size_t capacity) override;
    bool failed() const { return failed_; }

   private:
    int fd_;
    unsigned long long offset_ = 0;
    bool failed_ = false;
  };

 private:
  void keep(const char* data, std::size_t size);

  ByteSource& from_;
  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace nuvor
