// Where the compile's reports about the source go when a program wants them
// in a form of its own (nvs2mid writes them as compilers do). Without one,
// the console text keeps the listing compiler's own formats.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic_table.hpp"
#include "io/source_place.hpp"

namespace nuvor {

// The innermost chord, tuplet or rhythm list still open where a syntax error
// was found: its opening bracket and where that stands. `bracket` 0: none.
struct OpenBracket {
  char bracket = 0;
  SourcePlace at;
};

// A hint for a habit from another notation: the characters it spans, its
// words and its fix (its row's, filled in with what was written) and, where
// one edit mends it, the text to write over those characters (empty when
// none).
struct Hint {
  DiagnosticId id = DiagnosticId::kHabitFlatB;
  SourcePlace at;
  std::uint32_t length = 0;
  std::string words;
  std::string fix;
  std::string replacement;
};

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // The warning `what` (core/diagnostic_table.hpp) about the element at
  // `at` (column 0 when only the line is known).
  virtual void warning(DiagnosticId what, SourcePlace at) = 0;
  // A syntax error at `at`: the printable name of the token found there and
  // those of the tokens the parse could take instead, in the order of the
  // tables ("TONE", "DIGIT", "EOF" or one character), and the bracket still
  // open there, if any.
  virtual void syntax_error(SourcePlace at, std::string_view found,
                            std::span<const std::string_view> expected, OpenBracket open) = 0;
  // A hint, given in order among the warnings and errors; taken as its
  // warning where a program has nothing more to say of it.
  virtual void hint(const Hint& hint) { warning(hint.id, hint.at); }
};

// Counts what a compile has to report, writing none of it: a program that
// reports only once it knows there is something compiles again to say it.
// The hints carry their own places, so the first few are kept: when they
// are all there is to say, they can be said without compiling again.
class ReportCount final : public Diagnostics {
 public:
  void warning(DiagnosticId, SourcePlace) override { ++reports_; }
  void syntax_error(SourcePlace, std::string_view, std::span<const std::string_view>,
                    OpenBracket) override {
    ++reports_;
  }
  void hint(const Hint& hint) override {
    if (hints_.size() < kHintsKept) hints_.push_back(hint);
    ++hints_given_;
  }
  // The warnings and errors, hints not counted.
  long reports() const { return reports_; }
  long hints_given() const { return hints_given_; }
  // The hints, in the order given, when every one was kept; else none.
  std::span<const Hint> kept_hints() const {
    if (hints_given_ > static_cast<long>(hints_.size())) return {};
    return hints_;
  }

 private:
  static constexpr std::size_t kHintsKept = 64;
  long reports_ = 0;
  long hints_given_ = 0;
  std::vector<Hint> hints_;
};

}  // namespace nuvor
