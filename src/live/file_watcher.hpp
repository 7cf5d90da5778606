// Waits for a set of files to change, through inotify. Each file's folder is
// watched rather than the file, so that every way an editor saves is seen:
// written in place, truncated and rewritten, or written as a new file and
// renamed over the old one (which a watch on the file itself would lose).
// A change counts once it has settled: no further event on the files for a
// short while, shorter once a file was closed after writing or renamed into
// place, since the file is then complete.
#pragma once

#include <string>
#include <vector>

namespace nuvor {

class FileWatcher {
 public:
  FileWatcher();
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // "" or why the watcher can't run (no inotify).
  const std::string& problem() const { return problem_; }

  // Watches `paths` from now on, instead of the files before. A folder that
  // can't be watched is left out; `missing` gets its name.
  void watch(const std::vector<std::string>& paths, std::vector<std::string>& missing);

  enum class Outcome { kChanged, kStopped };
  // Waits until a watched file changed and the change settled, or until
  // `stop_fd` is readable. While a folder can't be watched, it returns
  // kChanged every second, so that the caller looks again.
  Outcome wait(int stop_fd);

 private:
  struct Folder {
    int descriptor;
    std::string path;
    std::vector<std::string> names;  // the files watched in it
  };
  // Reads the events waiting; whether one concerned a watched file, and
  // whether that file is now complete.
  bool read_events(bool& complete);

  int fd_ = -1;
  std::string problem_;
  std::vector<Folder> folders_;
  bool retry_ = false;  // a folder could not be watched: look again now and then
};

}  // namespace nuvor
