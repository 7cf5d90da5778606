// The hints of a source file found on a thread of their own, beside the
// compile that reads the same file. A program that compiles without places
// first, and says its reports only once it knows there are some, needs
// nothing of the compile to find the hints: each carries its own place. So
// the compile runs alone and the finder reads the file by itself, at its own
// offsets, meanwhile.
#pragma once

#include <cstddef>
#include <span>
#include <thread>
#include <vector>

#include "compile/habit_finder.hpp"

namespace nuvor {

class HabitScan final : private HintReceiver {
 public:
  // Starts reading `fd` from its start; `switches` outlive the scan.
  HabitScan(int fd, const HintSwitches& switches);
  ~HabitScan() override;
  HabitScan(const HabitScan&) = delete;
  HabitScan& operator=(const HabitScan&) = delete;

  // Waits for the end of the file.
  void finish();
  // After finish: whether the file was read to its end, how many hints it
  // holds, and the first of them, in the order of the source.
  bool read_whole() const { return !failed_; }
  long hints_found() const { return found_; }
  std::span<const Hint> kept() const { return hints_; }

  // The hints kept: a few, so that memory stays the same however long the
  // piece; a source with more is compiled again to say them.
  static constexpr std::size_t kKept = 64;

 private:
  void found(Hint&& hint) override;
  void read_all();
  void read_from_start();

  int fd_;
  HabitFinder finder_;
  std::vector<Hint> hints_;
  long found_ = 0;
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace nuvor
