// Where bytes come from and where they go. A compile never touches files by
// itself: the command drivers hand it a source and sinks, tests hand it
// memory, so many compiles can run side by side in one process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nuvor {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `capacity` bytes; returns 0 only at the end of the input.
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Returns false when the bytes could not be stored (a full disk, say).
  virtual bool write(const char* data, std::size_t size) = 0;
};

// Counts the bytes written to it and keeps none: whether, and how much, a
// writer had to say where its words are held back.
class CountingSink final : public ByteSink {
 public:
  bool write(const char*, std::size_t size) override {
    bytes_ += size;
    return true;
  }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};

// Reads from memory the caller keeps alive for the whole compile, at most
// `piece` bytes per read: tests and the fuzzer cut the input anywhere with
// it, as a pipe or a slow disk might.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t piece = std::string_view::npos)
      : rest_(bytes), piece_(piece) {}
  std::size_t read(char* buffer, std::size_t capacity) override;

 private:
  std::string_view rest_;
  std::size_t piece_;
};

// Reads an open file descriptor; the caller owns and closes it.
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t read(char* buffer, std::size_t capacity) override;
  bool failed() const { return failed_; }
  // The errno of the failed read, for the message.
  int error() const { return error_; }
  // True when the reads came to an end of the file before `expected`
  // bytes, the size the file had when opened: it was cut short meanwhile.
  bool ended_before(std::uint64_t expected) const { return ended_ && bytes_ < expected; }

 private:
  int fd_;
  bool failed_ = false;
  bool ended_ = false;
  int error_ = 0;
  std::uint64_t bytes_ = 0;
};

// Appends to a string the caller owns.
class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool write(const char* data, std::size_t size) override {
    out_.append(data, size);
    return true;
  }

 private:
  std::string& out_;
};

// Drops everything; for benchmarks and the fuzzer.
class NullSink final : public ByteSink {
 public:
  bool write(const char*, std::size_t) override { return true; }
};

// Writes to an open file descriptor; the caller owns and closes it.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool write(const char* data, std::size_t size) override;

 private:
  int fd_;
};

// Writes a file that its new bytes replace, on an open file descriptor the
// caller owns and closes. What the file held is cut away just before the
// first bytes go in, or by finish() when none came, rather than when it was
// opened: cutting a long listing away takes the system a while, and this
// way that happens on whichever thread writes, while the compile goes on.
// A descriptor that is not a regular file (a pipe, a terminal) has nothing
// to cut away.
class ReplacingFdSink final : public ByteSink {
 public:
  explicit ReplacingFdSink(int fd) : file_(fd), fd_(fd) {}
  bool write(const char* data, std::size_t size) override;
  // Empties the file if nothing was written; false when that failed.
  bool finish();

 private:
  bool empty_file();

  FdSink file_;
  int fd_;
  bool emptied_ = false;
};

}  // namespace nuvor
