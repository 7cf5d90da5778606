// Outputs that are replaced whole, and together. Each output that is a
// regular file, or does not exist yet, is written to a new file in the same
// directory; commit() renames the new files over the final names once all
// are written and closed, so a reader sees either every old output or every
// new one, never a part. A failed or interrupted run (SIGINT, SIGTERM,
// SIGHUP; see interrupt_cleanup.hpp) removes the new files and leaves the
// old outputs exactly as they were. A replaced file keeps the old one's
// permission bits; a name that is a symbolic link replaces the file the
// link leads to and leaves the link. An output that is not a regular file
// (a terminal, a pipe, /dev/null, /dev/stdout) is written in place, as it
// is opened.
//
// There is no fsync before the rename: see docs/unusual-input.md.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

namespace nuvor {

class OutputGroup {
 public:
  // A long piano roll's numbered pictures count as outputs too.
  static constexpr int kMaxOutputs = 240;

  OutputGroup() = default;
  OutputGroup(const OutputGroup&) = delete;
  OutputGroup& operator=(const OutputGroup&) = delete;
  ~OutputGroup() { abandon(); }

  // Opens `name` for writing; returns its index, or -1 with error() set
  // (an errno value: the directory is missing, the name is a directory,
  // permission denied, the name too long).
  int open(const std::string& name);

  int fd(int output) const { return outputs_[index(output)].fd; }
  // True when the output is written where it stands (not a regular file).
  bool in_place(int output) const { return outputs_[index(output)].in_place; }
  // What the output is, as fstat(2) says once it is open.
  const struct stat& file_info(int output) const { return outputs_[index(output)].info; }

  // Closes every output and puts the new files in place, all or none.
  // False with error() and failed_name() when one could not be closed or
  // renamed; the old outputs are then left as they were.
  bool commit();
  // Closes every output and removes the new files. The old outputs stay.
  void abandon();

  int error() const { return error_; }
  const std::string& failed_name() const { return failed_name_; }

 private:
  struct Output {
    std::string name;    // as given
    std::string target;  // the file the name leads to, through links
    std::string temporary;
    std::string backup;  // a second name of the old file while the group is renamed
    int fd = -1;
    bool in_place = false;
    bool existed = false;
    struct stat info {};
  };

  static std::size_t index(int output) { return static_cast<std::size_t>(output); }
  bool open_new_file(Output& out, mode_t mode);
  bool rename_all();
  void undo_renames(int done);
  bool fail(int error, const std::string& name);

  std::vector<Output> outputs_;  // the first count_ are open
  int count_ = 0;
  int error_ = 0;
  std::string failed_name_;
};

}  // namespace nuvor
