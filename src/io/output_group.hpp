// Outputs that are replaced whole, and together. Each output that is a
// regular file, or does not exist yet, is written to a new file in the same
// directory; commit() renames the new files over the final names once all
// are written and closed, so a reader sees either every old output or every
// new one, never a part. A failed or interrupted run (SIGINT, SIGTERM,
// SIGHUP; see interrupt_cleanup.hpp) removes the new files and leaves the
// old outputs exactly as they were. A replaced file keeps the old one's
// permission bits, less set-user-ID and set-group-ID; a name that is a
// symbolic link replaces the file the link leads to and leaves the link. An
// output that is not a regular file (a terminal, a pipe, /dev/null,
// /dev/stdout) is written in place, as it is opened; so is a file that may
// be written in a folder that may not (no new file can be made beside it):
// that one is rewritten, not replaced, and is not all-or-none.
//
// Everything the renames need (the second names of the old files, the
// folders' descriptors) is made as the outputs are opened, so that commit()
// allocates nothing: memory running out can't stop it half way. Two runs
// that replace files in one folder take turns at their renames (an
// advisory lock on the folder), so their groups never mix. The new files
// are named ".NAME.new-PID-TAG" (second names ".NAME.old-PID-TAG"); such
// files of a process that is gone (killed outright, so that nothing could
// remove them) are removed by the next group that writes in that folder.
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
  // True when the output is written where it stands (not a regular file,
  // or one in a folder that may not be written).
  bool in_place(int output) const { return outputs_[index(output)].in_place; }
  // True when the output is a regular file written where it stands, to be
  // cut to its new length.
  bool rewritten_in_place(int output) const { return outputs_[index(output)].rewritten; }
  // The file the output replaces once committed: the old file its name
  // leads to; empty when there is none or the output is written in place.
  const std::string& replaced_file(int output) const;
  // What the output is, as fstat(2) says once it is open.
  const struct stat& file_info(int output) const { return outputs_[index(output)].info; }

  // Closes every output and puts the new files in place, all or none.
  // False with error() and failed_name() when one could not be closed or
  // renamed; the old outputs are then left as they were.
  bool commit();
  // Closes every output and removes the new files. The old outputs stay.
  void abandon();

  int error() const { return error_; }
  const std::string& failed_name() const {
    return failed_output_ >= 0 ? outputs_[index(failed_output_)].name : failed_name_;
  }

 private:
  struct Output {
    std::string name;    // as given
    std::string target;  // the file the name leads to, through links
    std::string temporary;
    std::string backup;  // a second name of the old file while the group is renamed
    bool backup_made = false;
    int fd = -1;
    bool in_place = false;
    bool rewritten = false;
    bool existed = false;
    struct stat info {};
  };

  static std::size_t index(int output) { return static_cast<std::size_t>(output); }
  bool open_new_file(Output& out, mode_t mode);
  bool open_in_place(Output& out, const std::string& name, bool rewritten);
  void keep_folder(const std::string& target);
  bool rename_all();
  void make_backups();
  void undo_renames(int done);
  void lock_folders(int operation);
  void close_folders();
  bool fail(int error, const std::string& name);
  bool fail_at(int error, int output);

  std::vector<Output> outputs_;  // the first count_ are open
  int count_ = 0;
  int error_ = 0;
  int failed_output_ = -1;
  std::string failed_name_;
  // The folders the new files are in, open for their locks, in the order
  // of their device and inode so that two runs lock them in one order.
  struct Folder {
    dev_t device;
    ino_t inode;
    int fd;
  };
  std::vector<Folder> folders_;
};

}  // namespace nuvor
