// Times nvs2mid beside nuvor on the benchmark pieces: nuvor writing its
// listing, nvs2mid writing the MIDI file only, and nvs2mid writing the MIDI
// file and the piano roll; the median whole-process time of each, nvs2mid's
// against nuvor's, and the peak resident memory.
//
//   nuvor_bench_nvs2mid NUVOR NVS2MID DIR ROUNDS PIECE...
//
// DIR holds NAME.NVS for every PIECE, smallest first (at least two). In
// every round each piece is run by the three, one right after the other,
// the order turning from round to round.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "process_timing.hpp"

namespace {

using nuvor::bench::median_ms;
using nuvor::bench::peak_kib;
using nuvor::bench::Run;

struct Piece {
  std::string name;
  std::vector<Run> runs[3];  // nuvor, nvs2mid MIDI only, nvs2mid MIDI and piano roll
};

constexpr const char* kColumns[3] = {"nuvor", "MIDI", "MIDI+roll"};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fputs("usage: nuvor_bench_nvs2mid NUVOR NVS2MID DIR ROUNDS PIECE PIECE...\n", stderr);
    return 2;
  }
  const std::string nuvor = argv[1];
  const std::string nvs2mid = argv[2];
  const std::string dir = argv[3];
  const int rounds = std::max(1, std::atoi(argv[4]));
  unsetenv("DBG");
  unsetenv("DEV");
  std::vector<Piece> pieces;
  for (int i = 5; i < argc; ++i) pieces.push_back({argv[i], {}});

  const auto run_one = [&](const Piece& p, int which) {
    switch (which) {
      case 0:
        return nuvor::bench::run(dir, {nuvor, p.name}, p.name + ".out");
      case 1:
        return nuvor::bench::run(dir, {nvs2mid, "-q", "--force", p.name, "-o", p.name + ".mid"},
                                 p.name + ".out");
      default:
        return nuvor::bench::run(
            dir, {nvs2mid, "-q", "--force", p.name, "-o", p.name + ".mid", "-o", p.name + ".svg"},
            p.name + ".out");
    }
  };
  for (const Piece& p : pieces) {
    for (int which = 0; which < 3; ++which) run_one(p, which);  // warm the caches
  }
  for (int r = 0; r < rounds; ++r) {
    for (Piece& p : pieces) {
      for (int k = 0; k < 3; ++k) {
        const int which = (k + r) % 3;
        p.runs[which].push_back(run_one(p, which));
      }
    }
  }

  std::printf("median of %d interleaved runs each, whole process, wall clock\n\n", rounds);
  std::printf("%-6s %9s %9s %9s %9s %9s %9s %9s %9s\n", "piece", kColumns[0], kColumns[1],
              kColumns[2], "MIDI", "MIDI+roll", "peak", "peak", "peak");
  std::printf("%-6s %9s %9s %9s %9s %9s %9s %9s %9s\n", "", "ms", "ms", "ms", "/ nuvor", "/ nuvor",
              "nuvor KiB", "MIDI KiB", "+roll KiB");
  for (const Piece& p : pieces) {
    const double n = median_ms(p.runs[0]);
    const double m = median_ms(p.runs[1]);
    const double mr = median_ms(p.runs[2]);
    std::printf("%-6s %9.2f %9.2f %9.2f %9.2f %9.2f %9ld %9ld %9ld\n", p.name.c_str(), n, m, mr,
                m / n, mr / n, peak_kib(p.runs[0]), peak_kib(p.runs[1]), peak_kib(p.runs[2]));
  }

  const Piece& small = pieces.front();
  const Piece& large = pieces.back();
  const double ratio = median_ms(large.runs[1]) / median_ms(large.runs[0]);
  const auto spread = [&](int which) {
    return std::labs(peak_kib(large.runs[which]) - peak_kib(small.runs[which]));
  };
  const long nuvor_spread = spread(0);
  auto verdict = [](bool ok) { return ok ? "met" : "NOT MET"; };
  std::printf("\ntargets:\n");
  std::printf("  nvs2mid MIDI only at %s at most 1.5 x nuvor: %.2f x %s\n", large.name.c_str(),
              ratio, verdict(ratio <= 1.5));
  // Flat as nuvor's: from the smallest piece to the largest, peak memory
  // grows by no more than nuvor's does, give or take 1024 KiB.
  for (int which = 1; which < 3; ++which) {
    std::printf(
        "  nvs2mid %s peak memory %s to %s within nuvor's spread (%ld KiB) + 1024 KiB: "
        "%ld KiB apart %s\n",
        kColumns[which], small.name.c_str(), large.name.c_str(), nuvor_spread, spread(which),
        verdict(spread(which) <= nuvor_spread + 1024));
  }
  return 0;
}
