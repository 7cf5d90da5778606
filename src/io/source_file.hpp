// A source opened for nvs2mid, which reads it once, from its first byte to
// its last: a named file (a regular file, a pipe, a device), or standard
// input.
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
  // wrong, with the system's reason ("can't open song.NVS for input: No
  // such file or directory").
  std::string open(const std::string& name);

  int fd() const { return fd_; }
  // The file as it was opened (for standard input, what standard input is),
  // so that no output replaces it.
  const struct stat& identity() const { return identity_; }
  // The name messages use: the file's name, or "<stdin>".
  const std::string& display_name() const { return display_name_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
  struct stat identity_ {};
  std::string display_name_;
};

}  // namespace nuvor
