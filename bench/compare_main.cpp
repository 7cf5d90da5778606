// Runs nuvor and the baseline side by side on the benchmark pieces and
// prints, for each piece, the median whole-process time of each, their
// ratio, notes per second and the peak resident memory.
//
//   nuvor_bench_compare [--earlier EARLIER LABEL] NUVOR BASELINE DIR ROUNDS EMPTY PIECE...
//
// With --earlier, the nuvor of an earlier build (LABEL names it) runs in
// every round too, beside the other two, and its times stand beside them.
//
// DIR holds NAME.NVS for EMPTY (a piece without notes, for the start-up
// cost) and for every PIECE, smallest first; the last three are the start,
// the middle and the end of the range where time must grow linearly. Both
// programs run with DIR as their working directory, with standard error
// thrown away, and "DBG" and "DEV" removed from the environment. In every round each piece is run
// by both programs, one right after the other, the order swapping from round to round. Peak memory
// is the child's maximum resident set from wait4; this program is linked statically and stays
// small, so the figure is the child's own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "process_timing.hpp"

namespace {

using nuvor::bench::median_ms;
using nuvor::bench::peak_kib;
using nuvor::bench::run;
using nuvor::bench::Run;

struct Piece {
  std::string name;
  long notes = 0;
  long source_bytes = 0;
  long listing_bytes = 0;
  long baseline_lines = 0;
  long baseline_bytes = 0;
  long console_bytes = 0;
  std::vector<Run> nuvor;
  std::vector<Run> baseline;
  std::vector<Run> earlier;
};

long file_size(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

// Lines that begin with a blank: the note and pause lines of a listing.
long count_event_lines(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  static char buffer[1 << 16];
  long lines = 0;
  bool line_start = true;
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) != 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (line_start && buffer[i] == ' ') ++lines;
      line_start = buffer[i] == '\n';
    }
  }
  std::fclose(f);
  return lines;
}

std::string with_commas(long value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string earlier;
  std::string earlier_label;
  if (argc > 3 && std::strcmp(argv[1], "--earlier") == 0) {
    earlier = argv[2];
    earlier_label = argv[3];
    argv += 3;
    argc -= 3;
  }
  if (argc < 7) {
    std::fputs(
        "usage: nuvor_bench_compare [--earlier EARLIER LABEL] NUVOR BASELINE DIR ROUNDS EMPTY "
        "PIECE...\n",
        stderr);
    return 2;
  }
  const std::string nuvor = argv[1];
  const std::string baseline = argv[2];
  const std::string dir = argv[3];
  const int rounds = std::max(1, std::atoi(argv[4]));
  unsetenv("DBG");
  unsetenv("DEV");

  std::vector<Piece> pieces;
  for (int i = 5; i < argc; ++i) {
    pieces.emplace_back();
    pieces.back().name = argv[i];
  }

  auto run_nuvor = [&](Piece& p) { return run(dir, {nuvor, p.name}, p.name + ".out"); };
  auto run_baseline = [&](Piece& p) {
    return run(dir, {baseline, p.name + ".NVS", p.name + ".BAS"}, p.name + ".bout");
  };
  // The earlier build writes a listing of its own (nuvor SOURCE LISTING).
  auto run_earlier = [&](Piece& p) {
    return run(dir, {earlier, p.name, p.name + ".ENV"}, p.name + ".eout");
  };
  const bool with_earlier = !earlier.empty();

  // One untimed run of each, to warm the caches and check the outputs.
  for (Piece& p : pieces) {
    run_nuvor(p);
    run_baseline(p);
    if (with_earlier) run_earlier(p);
    const std::string base = dir + "/" + p.name;
    p.source_bytes = file_size(base + ".NVS");
    p.listing_bytes = file_size(base + ".NVD");
    p.notes = count_event_lines(base + ".NVD");
    p.baseline_bytes = file_size(base + ".BAS");
    p.baseline_lines = count_event_lines(base + ".BAS");
    p.console_bytes = file_size(base + ".out");
    if (p.console_bytes != 0) {
      std::fprintf(stderr, "bench: nuvor wrote %ld bytes on standard output for %s (see %s.out)\n",
                   p.console_bytes, p.name.c_str(), base.c_str());
    }
  }

  const bool verbose = std::getenv("BENCH_VERBOSE") != nullptr;
  for (int r = 0; r < rounds; ++r) {
    for (Piece& p : pieces) {
      // The order turns from round to round, so that no program always
      // follows the same one.
      const int programs = with_earlier ? 3 : 2;
      for (int k = 0; k < programs; ++k) {
        switch ((k + r) % programs) {
          case 0:
            p.nuvor.push_back(run_nuvor(p));
            break;
          case 1:
            p.baseline.push_back(run_baseline(p));
            break;
          default:
            p.earlier.push_back(run_earlier(p));
        }
      }
      if (verbose) {
        std::fprintf(stderr, "round %2d %-6s nuvor %8.2f ms %5ld KiB  baseline %8.2f ms %5ld KiB\n",
                     r, p.name.c_str(), p.nuvor.back().ms, p.nuvor.back().rss_kib,
                     p.baseline.back().ms, p.baseline.back().rss_kib);
      }
    }
  }

  const Piece& empty = pieces.front();
  const double empty_nuvor = median_ms(empty.nuvor);
  const double empty_baseline = median_ms(empty.baseline);

  std::printf("median of %d interleaved runs each, whole process, wall clock\n\n", rounds);
  std::printf("%-6s %10s %9s %9s %9s %9s %6s %12s %9s %9s\n", "piece", "notes", "source", "listing",
              "nuvor", "baseline", "ratio", "notes/s", "peak", "peak");
  std::printf("%-6s %10s %9s %9s %9s %9s %6s %12s %9s %9s\n", "", "", "KiB", "KiB", "ms", "ms", "",
              "nuvor", "nuvor KiB", "base KiB");
  for (const Piece& p : pieces) {
    const double n_ms = median_ms(p.nuvor);
    const double b_ms = median_ms(p.baseline);
    const double rate = p.notes > 0 ? static_cast<double>(p.notes) / (n_ms / 1e3) : 0.0;
    std::printf("%-6s %10s %9ld %9ld %9.2f %9.2f %6.2f %12s %9ld %9ld\n", p.name.c_str(),
                with_commas(p.notes).c_str(), p.source_bytes / 1024, p.listing_bytes / 1024, n_ms,
                b_ms, n_ms / b_ms, with_commas(static_cast<long>(rate)).c_str(), peak_kib(p.nuvor),
                peak_kib(p.baseline));
  }
  if (with_earlier) {
    std::printf("\nbeside the earlier build (%s), in the same rounds:\n", earlier_label.c_str());
    std::printf("%-6s %9s %9s %6s %9s\n", "piece", "nuvor", "earlier", "ratio", "peak");
    std::printf("%-6s %9s %9s %6s %9s\n", "", "ms", "ms", "", "earl. KiB");
    for (const Piece& p : pieces) {
      const double n_ms = median_ms(p.nuvor);
      const double e_ms = median_ms(p.earlier);
      std::printf("%-6s %9.2f %9.2f %6.2f %9ld\n", p.name.c_str(), n_ms, e_ms, n_ms / e_ms,
                  peak_kib(p.earlier));
    }
  }
  std::printf("\nbaseline output:");
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::printf(" %s %s lines, %.0f %% of the listing's bytes;", pieces[i].name.c_str(),
                with_commas(pieces[i].baseline_lines).c_str(),
                100.0 * static_cast<double>(pieces[i].baseline_bytes) /
                    static_cast<double>(pieces[i].listing_bytes));
  }
  std::printf("\n");

  if (pieces.size() < 5) return 0;
  const Piece& small = pieces[1];
  const Piece& from = pieces[pieces.size() - 3];
  const Piece& middle = pieces[pieces.size() - 2];
  const Piece& large = pieces.back();
  const double large_ratio = median_ms(large.nuvor) / median_ms(large.baseline);
  long max_peak = 0;
  for (std::size_t i = 1; i < pieces.size(); ++i)
    max_peak = std::max(max_peak, peak_kib(pieces[i].nuvor));
  const long peak_spread = std::labs(peak_kib(large.nuvor) - peak_kib(small.nuvor));

  // Time grows linearly when each further note costs the same: the time
  // the notes from the first piece of the range to the middle one add,
  // per note, against the time the notes from the middle to the last add.
  // What a run costs once, however long (starting the listing's thread,
  // the caches and the page cache warming to the work), is the same at
  // both ends of each step and drops out.
  auto added_per_note = [](const std::vector<Run>& shorter, const Piece& a,
                           const std::vector<Run>& longer, const Piece& b) {
    return (median_ms(longer) - median_ms(shorter)) / static_cast<double>(b.notes - a.notes);
  };
  const double first_half = added_per_note(from.nuvor, from, middle.nuvor, middle);
  const double second_half = added_per_note(middle.nuvor, middle, large.nuvor, large);
  const double growth = second_half / first_half;
  const double base_growth = added_per_note(middle.baseline, middle, large.baseline, large) /
                             added_per_note(from.baseline, from, middle.baseline, middle);
  // The older measure, shown beside it: the time per note of the first and
  // the last piece with the empty piece's run taken off. A cost paid once
  // by every run long enough to start the listing's thread counts here as
  // time per note, and more so at the shorter piece.
  const double net_from = (median_ms(from.nuvor) - empty_nuvor) / static_cast<double>(from.notes);
  const double net_large =
      (median_ms(large.nuvor) - empty_nuvor) / static_cast<double>(large.notes);
  const double base_net_from =
      (median_ms(from.baseline) - empty_baseline) / static_cast<double>(from.notes);
  const double base_net_large =
      (median_ms(large.baseline) - empty_baseline) / static_cast<double>(large.notes);

  std::printf("\nstart-up (piece %s, no notes): nuvor %.2f ms, baseline %.2f ms\n",
              empty.name.c_str(), empty_nuvor, empty_baseline);
  std::printf(
      "time each further note adds, %s to %s against %s to %s: %.3f (%.1f ns against "
      "%.1f ns; the baseline %.3f)\n",
      middle.name.c_str(), large.name.c_str(), from.name.c_str(), middle.name.c_str(), growth,
      second_half * 1e6, first_half * 1e6, base_growth);
  std::printf(
      "time per note less the start-up, %s against %s: %.3f (%.1f ns against %.1f ns; "
      "the baseline %.3f)\n",
      large.name.c_str(), from.name.c_str(), net_large / net_from, net_large * 1e6, net_from * 1e6,
      base_net_large / base_net_from);

  auto verdict = [](bool ok) { return ok ? "met" : "NOT MET"; };
  std::printf("\ntargets:\n");
  std::printf("  time at %s at most 1.2 x baseline: %.2f x           %s\n", large.name.c_str(),
              large_ratio, verdict(large_ratio <= 1.2));
  if (with_earlier) {
    const double earlier_ratio = median_ms(large.nuvor) / median_ms(large.earlier);
    const double earlier_base = median_ms(large.earlier) / median_ms(large.baseline);
    std::printf(
        "  time at %s at most 1.0 x the earlier build's (%s): %.2f x  %s (the earlier build %.2f x "
        "baseline)\n",
        large.name.c_str(), earlier_label.c_str(), earlier_ratio, verdict(earlier_ratio <= 1.0),
        earlier_base);
  }
  std::printf("  peak memory at most 4096 KiB at every size: %ld KiB %s\n", max_peak,
              verdict(max_peak <= 4096));
  std::printf("  peak memory %s and %s within 1024 KiB: %ld KiB apart %s\n", small.name.c_str(),
              large.name.c_str(), peak_spread, verdict(peak_spread <= 1024));
  std::printf(
      "  linear from %s to %s within 10 %%: %+.1f %%          %s (the baseline: %+.1f %%)\n",
      from.name.c_str(), large.name.c_str(), (growth - 1) * 100,
      verdict(growth >= 0.9 && growth <= 1.1), (base_growth - 1) * 100);
  return 0;
}
