// Timing whole processes for the benchmarks: a program run in a directory
// with its standard output into a file, its wall-clock time and its peak
// resident memory (from wait4), and the median and peak of many runs.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace nuvor::bench {

struct Run {
  double ms = 0;
  long rss_kib = 0;
};

inline double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Runs argv in `dir` with standard output into `out` (a name in dir).
inline Run run(const std::string& dir, const std::vector<std::string>& args,
               const std::string& out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const double start = now_ms();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_fd = open("/dev/null", O_RDWR);
    if (out_fd < 0 || null_fd < 0) _exit(126);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(null_fd, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::perror("wait4");
    std::exit(1);
  }
  Run result;
  result.ms = now_ms() - start;
  result.rss_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0)) {
    std::fprintf(stderr, "bench: %s exited with status %d\n", args[0].c_str(),
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::exit(1);
  }
  return result;
}

inline double median_ms(std::vector<Run> runs) {
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
  const std::size_t n = runs.size();
  return n % 2 == 1 ? runs[n / 2].ms : (runs[n / 2 - 1].ms + runs[n / 2].ms) / 2;
}

inline long peak_kib(const std::vector<Run>& runs) {
  long peak = 0;
  for (const Run& r : runs) peak = std::max(peak, r.rss_kib);
  return peak;
}

}  // namespace nuvor::bench
