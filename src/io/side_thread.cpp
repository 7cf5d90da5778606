#include "io/side_thread.hpp"

namespace nuvor {

namespace {

// The CPU the calling thread runs on, or -1 where the system does not say.
int current_cpu() {
#if defined(__linux__)
  return ::sched_getcpu();
#else
  return -1;
#endif
}

}  // namespace

#if defined(__linux__)
bool cpus_besides(const cpu_set_t& allowed, int cpu, cpu_set_t& besides) {
  if (cpu < 0 || cpu >= CPU_SETSIZE) return false;
  if (!CPU_ISSET(cpu, &allowed) || CPU_COUNT(&allowed) < 2) return false;
  besides = allowed;
  CPU_CLR(cpu, &besides);
  return true;
}
#endif

bool SideThread::start(void* (*run)(void*), void* argument) {
  if (started_) return false;
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  bool placed = false;
#if defined(__linux__)
  cpu_set_t allowed;
  cpu_set_t besides;
  if (::pthread_getaffinity_np(::pthread_self(), sizeof allowed, &allowed) == 0 &&
      cpus_besides(allowed, current_cpu(), besides)) {
    placed = ::pthread_attr_setaffinity_np(&attributes, sizeof besides, &besides) == 0;
  }
#endif
  started_ = ::pthread_create(&thread_, &attributes, run, argument) == 0;
  ::pthread_attr_destroy(&attributes);
  // Where the system will not place the thread as asked, it may still
  // start one where it likes.
  if (!started_ && placed) started_ = ::pthread_create(&thread_, nullptr, run, argument) == 0;
  return started_;
}

void SideThread::join() {
  if (!started_) return;
  started_ = false;
  ::pthread_join(thread_, nullptr);
}

}  // namespace nuvor
