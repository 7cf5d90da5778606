// A source opened for nvs2mid, which reads it twice (once to measure, once
// to write): a named file, or standard input copied to an unnamed temporary
// file first so that it too can be read again.
#pragma once

#include <sys/stat.h>

#include <string>

namespace nuvor {

class SourceFile {
 public:
  SourceFile() = default;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile();

  // Opens `name` ("-": standard input). Returns an empty text, or what went
  // wrong ("can't open song.NVS for input").
  std::string open(const std::string& name);
  // Back to the first byte, for the second reading.
  bool rewind();

  int fd() const { return fd_; }
  // The file as it was opened (for standard input, what standard input is),
  // so that no output replaces it.
  const struct stat& identity() const { return identity_; }
  // The name messages use: the file's name, or "<stdin>".
  const std::string& display_name() const { return display_name_; }

 private:
  std::string spool_standard_input();

  int fd_ = -1;
  struct stat identity_ {};
  std::string display_name_;
};

}  // namespace nuvor
