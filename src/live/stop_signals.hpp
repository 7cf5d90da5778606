// SIGINT and SIGTERM as a descriptor to wait on, for a session that runs
// until it is told to stop: the signals are held off in every thread
// started afterwards (they inherit the mask), and the waiting loop sees
// them, finishes what it is doing and returns, so nothing is cut in half.
#pragma once

#include <csignal>

namespace nuvor {

class StopSignals {
 public:
  // Call before any thread is started.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable once a stop signal has arrived; -1 when none could be made.
  int fd() const { return fd_; }

 private:
  sigset_t previous_;
  int fd_ = -1;
};

}  // namespace nuvor
