// Files that must not outlive an interrupted run: the new outputs that
// replace the old ones only once complete. When SIGINT, SIGTERM or SIGHUP
// arrives, the handler removes every file still listed and then lets the
// signal end the process as it would have without the handler, so the
// caller sees the usual status of a run killed by that signal.
//
// Signals belong to the whole process, so the list does too: it is a fixed
// table, written with the signals held off and read only by the handler,
// which uses nothing but unlink(2) on it.
#pragma once

#include <csignal>
#include <string>

namespace nuvor {

// Installs the handler for the three signals, except any the process was
// told to ignore (nohup). Call once at start-up.
void remove_files_on_interrupt();

// Holds the three signals off for as long as it lives: what is done inside
// (creating a file and listing it, renaming outputs together) is never cut
// in half by them.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Lists `path` for removal on a signal; false when the table is full or the
// path too long. Call with the signals held off.
bool list_for_removal(const std::string& path);
// Takes `path` off the list.
void unlist_for_removal(const std::string& path);

}  // namespace nuvor
