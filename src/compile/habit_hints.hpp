// The hints for other notations' habits, given beside a compile: the
// finder reads the bytes the compile reads, and its hints reach the
// program's diagnostics in the order of the source, among the compile's own
// warnings and errors (a hint at the place of an error comes just before
// it, as the explanation of it).
#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string_view>

#include "compile/habit_finder.hpp"
#include "core/diagnostics.hpp"
#include "io/byte_io.hpp"

namespace nuvor {

class HintsInOrder final : public Diagnostics, public HintReceiver {
 public:
  explicit HintsInOrder(Diagnostics& out) : out_(out) {}

  void warning(DiagnosticId what, SourcePlace at) override;
  void syntax_error(SourcePlace at, std::string_view found,
                    std::span<const std::string_view> expected, OpenBracket open) override;
  void found(Hint&& hint) override;

  // The compile has ended: the hints left are given; when it gave up,
  // those after the report where it stopped are dropped with the rest of
  // the text, which is no music.
  void finish(bool accepted);

 private:
  void give_up_to(SourcePlace at);

  Diagnostics& out_;
  // Hints read ahead of the compile: at most those of one read's bytes.
  std::deque<Hint> waiting_;
  SourcePlace last_report_;
};

// A source that shows the finder every byte it hands the compile.
class HintingSource final : public ByteSource {
 public:
  HintingSource(ByteSource& inner, HabitFinder& finder) : inner_(inner), finder_(finder) {}
  std::size_t read(char* buffer, std::size_t capacity) override;

 private:
  ByteSource& inner_;
  HabitFinder& finder_;
};

}  // namespace nuvor
