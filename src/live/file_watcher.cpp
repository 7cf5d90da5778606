/*
 * Turns raw inotify events into one settled answer per save. watch() groups the wanted paths by
 * folder and registers each folder once; wait() then polls the inotify descriptor together with
 * the caller's stop descriptor and lets read_events() match what arrives against folders_. The
 * first matching event starts a clock, and each later wake-up picks a fresh, short timeout until
 * the files rest or the longest wait is used up. problem_ is set only at construction, and without
 * a descriptor watch() does nothing and wait() can end only through the stop descriptor.
 */
#include "live/file_watcher.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace nuvor {

namespace {

// How long a change must rest before it counts: while an editor is still
// writing, and once the file was closed or renamed into place.
constexpr int kSettleWhileWritingMs = 40;
constexpr int kSettleWhenCompleteMs = 8;
// A file written without pause is still compiled this often.
constexpr int kLongestWaitMs = 1000;

// All of these restart the settling when they concern a watched name; only IN_CLOSE_WRITE and
// IN_MOVED_TO also mark the file complete.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM |
                                  IN_CREATE | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// The result is always a folder inotify can open: "a.txt" gives ".", "/a.txt" gives "/" rather
// than an empty string, and "x/y/a.txt" gives "x/y".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string name_in_folder(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s is 1000 - 800 = 200
// ms. The monotonic clock keeps changes of the system time out of the result.
long elapsed_ms(const timespec& since) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

}  // namespace

// IN_NONBLOCK is needed by read_events(), which reads until nothing is left and would otherwise
// hang there, deaf to the stop descriptor.
FileWatcher::FileWatcher() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) problem_ = std::string("can't watch files: ") + std::strerror(errno);
}

// Closing the descriptor also drops its watches, so they need no removal one by one.
FileWatcher::~FileWatcher() {
  if (fd_ >= 0) ::close(fd_);
}

void FileWatcher::watch(const std::vector<std::string>& paths, std::vector<std::string>& missing) {
  if (fd_ < 0) return;
  // Events still queued for these old descriptors find no entry in folders_ later, and
  // read_events() skips them.
  for (const Folder& folder : folders_) ::inotify_rm_watch(fd_, folder.descriptor);
  folders_.clear();
  // The caller's list may already hold names, so only growth during this call counts as a failure.
  const std::size_t missing_before = missing.size();
  for (const std::string& path : paths) {
    const std::string folder = folder_of(path);
    auto found = std::find_if(folders_.begin(), folders_.end(),
                              [&](const Folder& each) { return each.path == folder; });
    if (found == folders_.end()) {
      const int descriptor = ::inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
      if (descriptor < 0) {
        // A failed folder is not remembered, so it is tried again, and named again, for each
        // further path in it.
        missing.push_back(folder);
        continue;
      }
      // Two spellings of one folder share a descriptor.
      found = std::find_if(folders_.begin(), folders_.end(),
                           [&](const Folder& each) { return each.descriptor == descriptor; });
      // The first spelling keeps the entry. A second entry with the same descriptor would never be
      // reached, since read_events() stops at the first match, and its names would go unseen.
      if (found == folders_.end()) {
        folders_.push_back({descriptor, folder, {}});
        found = folders_.end() - 1;
      }
    }
    found->names.push_back(name_in_folder(path));
  }
  // Set afresh on each call, so the polling every second stops once all folders could be watched.
  retry_ = missing.size() > missing_before;
}

bool FileWatcher::read_events(bool& complete) {
  // The kernel writes whole inotify_event records here, which are read in place, so the buffer
  // needs their alignment.
  alignas(inotify_event) std::array<char, 16384> buffer;
  bool relevant = false;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    // The usual way out: with the queue drained, the non-blocking read fails. Any other failure
    // ends the reading in the same way.
    if (got <= 0) return relevant;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      // Moves on before the checks below, so that their `continue` can't visit the same event
      // again. The record's length includes the name, which varies.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& each) {
        return each.descriptor == event->wd;
      });
      if (folder == folders_.end()) continue;
      // The folder itself moved or went: everything in it changed.
      bool ours = (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW)) != 0;
      if (!ours && event->len > 0) {
        // event->len counts padding zeros after the name, so the view is made from the terminated
        // string and not from that length.
        const std::string_view name(event->name);
        ours = std::find(folder->names.begin(), folder->names.end(), name) != folder->names.end();
      }
      if (!ours) continue;
      relevant = true;
      // The last relevant event decides: a write after a close makes the file incomplete again and
      // brings back the longer settling time.
      complete = (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0;
    }
  }
}

FileWatcher::Outcome FileWatcher::wait(int stop_fd) {
  bool changed = false;
  bool complete = false;
  timespec first{};
  for (;;) {
    // With nothing changed yet, -1 sleeps until an event comes; with a folder missing, the wait
    // ends after a second at most.
    int timeout = retry_ ? kLongestWaitMs : -1;
    if (changed) {
      timeout = complete ? kSettleWhenCompleteMs : kSettleWhileWritingMs;
      // Counted from the first event, not the latest, so steady writing can't put off the result
      // for ever. At 990 ms, 10 ms are left and replace a settling time of 40.
      const long left = kLongestWaitMs - elapsed_ms(first);
      if (left <= 0) return Outcome::kChanged;
      timeout = static_cast<int>(std::min<long>(timeout, left));
    }
    std::array<pollfd, 2> waiting{{{stop_fd, POLLIN, 0}, {fd_, POLLIN, 0}}};
    // Without inotify only the stop descriptor is polled.
    const int ready = ::poll(waiting.data(), fd_ >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    // Looked at before the file events, so a stop wins over a change that arrives at the same
    // moment.
    if (waiting[0].revents != 0) return Outcome::kStopped;
    // Silence for the whole timeout is what settles a change; any event would have ended the poll
    // early.
    if (ready == 0 && (changed || retry_)) return Outcome::kChanged;
    if (ready < 0) return Outcome::kStopped;
    // read_events() stands before `!changed` so that it runs for later events too: they must be
    // drained, or poll would return at once, and they update `complete`. Only the first sets the
    // clock.
    if (waiting[1].revents != 0 && read_events(complete) && !changed) {
      changed = true;
      ::clock_gettime(CLOCK_MONOTONIC, &first);
    }
  }
}

}  // namespace nuvor
