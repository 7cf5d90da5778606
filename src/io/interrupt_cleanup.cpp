#include "io/interrupt_cleanup.hpp"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace nuvor {

namespace {

// Every new output of a run, and a second name of each old one while a
// group is renamed: a long piano roll's pictures make a few hundred at most.
// Slots never used are never touched, so they take no memory.
constexpr int kSlots = 512;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The process-wide list the handler reads: a slot is in use when its first
// byte is not NUL. Only written with the signals held off.
char listed[kSlots][PATH_MAX];

extern "C" void remove_listed_and_die(int signal_number) {
  for (auto& path : listed) {
    if (path[0] != '\0') ::unlink(path);
  }
  // Die of the signal itself: it is held off until this handler returns.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void remove_files_on_interrupt() {
  for (int signal_number : kSignals) {
    struct sigaction old {};
    if (::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = remove_listed_and_die;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal_number, &action, nullptr);
  }
}

InterruptsHeld::InterruptsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kSignals) sigaddset(&held, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeld::~InterruptsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool list_for_removal(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return false;
  for (auto& slot : listed) {
    if (slot[0] != '\0') continue;
    // The first byte last, so the handler never sees half a name.
    std::memcpy(slot + 1, path.c_str() + 1, path.size());
    std::atomic_thread_fence(std::memory_order_release);
    slot[0] = path[0];
    return true;
  }
  return false;
}

void unlist_for_removal(const std::string& path) {
  for (auto& slot : listed) {
    if (slot[0] != '\0' && path == slot) {
      slot[0] = '\0';
      return;
    }
  }
}

}  // namespace nuvor
