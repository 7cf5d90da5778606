// The compile's work grows in step with what it reads and writes, for the
// shapes of input that could make it grow faster: deep brackets, long
// chords, sequences whose rhythm lists multiply the notes, long quoted
// text, long numbers. Measured as the compile's own processor time
// per byte read and line written, at one size and at eight times it: a
// cost that grows with the square of the input would make the second
// eight times the first; here it must stay within three. Processor time
// of the compiling thread, the best of a few tries, is what a busy machine
// changes least; the fuzz runs' time limits watch for the same in the
// inputs they find.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>

#include "compile/compile.hpp"

namespace nuvor {
namespace {

double thread_seconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor time per byte read and listing line written, the best of five.
double cost_per_unit(const std::string& source) {
  double best = 1e9;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const double start = thread_seconds();
    const CompiledText compiled = compile_text(source);
    const double spent = thread_seconds() - start;
    const auto lines =
        static_cast<double>(std::count(compiled.listing.begin(), compiled.listing.end(), '\n') +
                            std::count(compiled.console.begin(), compiled.console.end(), '\n'));
    best = std::min(best, spent / (static_cast<double>(source.size()) + lines));
  }
  return best;
}

struct GrowthCase {
  const char* name;
  std::function<std::string(int)> source;  // a source of about `n` units
  int n;
};

void PrintTo(const GrowthCase& c, std::ostream* os) {
  *os << c.name;
}

class CompileGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(CompileGrowth, StaysLinear) {
  const GrowthCase& c = GetParam();
  const double small = cost_per_unit(c.source(c.n));
  const double large = cost_per_unit(c.source(8 * c.n));
  EXPECT_LT(large, 3 * small) << "per unit: " << small * 1e9 << " ns at n, " << large * 1e9
                              << " ns at 8n";
}

std::string repeat(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CompileGrowth,
    ::testing::Values(
        GrowthCase{"plain_notes", [](int n) { return repeat("C D E F | ", n); }, 4000},
        GrowthCase{"one_long_chord", [](int n) { return "(" + repeat("CEG", n) + ")4 |"; }, 3000},
        // n tones against n + 1 lengths: n * (n + 1) notes from a source of 2n.
        GrowthCase{
            "sequence_against_a_rhythm_list",
            [](int n) { return "(" + repeat("C", n) + ")*[" + repeat("C8 ", n + 1) + "] |"; }, 60},
        // Twenty deep, over and over: the engines' stacks at their deepest.
        GrowthCase{"deep_brackets",
                   [](int n) { return repeat(repeat("(C", 20) + repeat(")", 20) + " | ", n); },
                   200},
        GrowthCase{"long_quoted_text", [](int n) { return "\"" + repeat("words ", n) + "\" C"; },
                   20000},
        GrowthCase{"long_numbers", [](int n) { return repeat("C" + repeat("9", 30) + " ", n); },
                   1000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvor
