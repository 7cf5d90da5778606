// Where nvs2mid's outputs are checked, opened and written: the one place
// that decides whether a name may be written and that turns it into bytes
// on the disk (or on standard output, for "-").
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>

#include "driver/output_formats.hpp"
#include "io/byte_io.hpp"

namespace nuvor {

// Why `name` may not be written as `format`, or an empty text when it may.
// A source (any of `sources`) is never written; an existing regular file
// that is not empty and not what this program writes in that format is
// written only with `force`; a directory never. Devices and pipes are
// written as they are.
std::string output_refusal(const std::string& name, const OutputFormatInfo& format, bool force,
                           std::span<const struct stat> sources);

// One output, open for writing. Counts the bytes that went in.
class OutputFile final : public ByteSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override { close(); }

  // Opens `name` ("-": standard output), replacing what it held. False when
  // it cannot be opened.
  bool open(const std::string& name);
  bool write(const char* data, std::size_t size) override;
  // Closes the file; false when something written did not reach it.
  bool close();

  std::uint64_t bytes() const { return bytes_; }
  bool is_standard_output() const { return standard_output_; }

 private:
  int fd_ = -1;
  bool standard_output_ = false;
  bool failed_ = false;
  std::uint64_t bytes_ = 0;
};

}  // namespace nuvor
