// A thread that works beside the one that starts it. It is made to keep off
// the CPU its starter runs on at that moment. Left to itself the system
// tends to queue a new thread on its parent's CPU, where it waits for the
// parent to yield, or for the scheduler's next tick to move it elsewhere:
// milliseconds in which the two were meant to run side by side. Told where
// it may run while it is made, the thread costs nothing to place; told once
// it runs, it must first be moved off a CPU it has already taken.
//
// The thread runs a plain function on a pointer and the start allocates
// nothing that the thread would free: the first free on a thread makes the
// allocator set up an arena of its own for it, a costly mapping in a
// process this short.
#pragma once

#include <pthread.h>
#include <sched.h>

namespace nuvor {

#if defined(__linux__)
// The CPUs of `allowed` except `cpu`, into `besides`; false, leaving it
// alone, when `cpu` is not among them or is the only one.
bool cpus_besides(const cpu_set_t& allowed, int cpu, cpu_set_t& besides);
#endif

class SideThread {
 public:
  SideThread() = default;
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;
  ~SideThread() { join(); }

  // Starts run(argument) off the calling thread's CPU where there is
  // another to run on; false when the system starts no thread.
  bool start(void* (*run)(void*), void* argument);
  // Waits for the thread to end, if one was started and not yet waited for.
  void join();
  bool running() const { return started_; }

 private:
  pthread_t thread_{};
  bool started_ = false;
};

}  // namespace nuvor
