// Times each of nvs2mid's formats on pieces of three lengths and prints the
// time each further note adds over the first and the second half of the
// range, for one source and for a piece of four parts: a format whose
// cost grows faster than the music (a picture compiled again per picture,
// a list searched per note) shows as a second half dearer than the first.
//
//   nuvor_bench_formats NVS2MID DIR ROUNDS SHORT MIDDLE LONG NOTES...
//
// DIR holds SHORT.NVS, MIDDLE.NVS and LONG.NVS and the piece files
// SHORT.piece, MIDDLE.piece and LONG.piece (four parts each, as many notes
// in all as the source); NOTES gives the notes of the three lengths. Every
// run writes one format only; the page is written without its sound (no
// SoundFont), as the sound is timed on its own. In every round each
// length runs every format, one right after the other, the order turning
// from round to round.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "process_timing.hpp"

namespace {

using nuvor::bench::median_ms;
using nuvor::bench::Run;

struct Format {
  const char* label;
  const char* extension;
  bool piece;  // the piece of four parts rather than the source
  // The piano roll stops after 1000 lines (piano_roll_layout.hpp), a
  // hundred thousand notes or so of the generated music; the page holds
  // the same roll. Past that a further note costs only its compile, so
  // only a second half dearer than the first counts against these.
  bool stops = false;
};

// A piece of several parts has no event list and no page: those follow the
// text of one source.
constexpr Format kFormats[] = {
    {"MIDI", "mid", false},
    {"piano roll", "svg", false, true},
    {"MusicXML", "musicxml", false},
    {"JSON events", "json", false},
    {"page", "html", false, true},
    {"MIDI", "mid", true},
    {"piano roll", "svg", true, true},
    {"MusicXML", "musicxml", true},
};
constexpr int kFormatCount = static_cast<int>(std::size(kFormats));

}  // namespace

int main(int argc, char** argv) {
  if (argc != 10) {
    std::fputs("usage: nuvor_bench_formats NVS2MID DIR ROUNDS SHORT MIDDLE LONG N1 N2 N3\n",
               stderr);
    return 2;
  }
  const std::string nvs2mid = argv[1];
  const std::string dir = argv[2];
  const int rounds = std::max(1, std::atoi(argv[3]));
  const std::string names[3] = {argv[4], argv[5], argv[6]};
  const long notes[3] = {std::atol(argv[7]), std::atol(argv[8]), std::atol(argv[9])};
  unsetenv("DBG");
  unsetenv("DEV");
  setenv("NUVOR_SOUNDFONT", "/nonexistent", 1);

  const auto run_one = [&](int format, int length) {
    const Format& f = kFormats[format];
    const std::string& name = names[length];
    const std::string input = f.piece ? name + ".piece" : name;
    const std::string output = name + (f.piece ? "-piece." : ".") + f.extension;
    return nuvor::bench::run(dir, {nvs2mid, "-q", "--force", input, "-o", output}, name + ".fout");
  };
  std::vector<Run> runs[kFormatCount][3];
  for (int length = 0; length < 3; ++length) {
    for (int format = 0; format < kFormatCount; ++format) run_one(format, length);  // warm up
  }
  for (int r = 0; r < rounds; ++r) {
    for (int length = 0; length < 3; ++length) {
      for (int k = 0; k < kFormatCount; ++k) {
        const int format = (k + r) % kFormatCount;
        runs[format][length].push_back(run_one(format, length));
      }
    }
  }

  std::printf("median of %d interleaved runs each, whole process, wall clock; ns each further\n",
              rounds);
  std::printf("note adds from %s to %s and from %s to %s\n\n", names[0].c_str(), names[1].c_str(),
              names[1].c_str(), names[2].c_str());
  std::printf("%-12s %-7s %9s %9s %9s %9s %9s %8s\n", "format", "of", names[0].c_str(),
              names[1].c_str(), names[2].c_str(), "ns/note", "ns/note", "growth");
  std::printf("%-12s %-7s %9s %9s %9s %9s %9s %8s\n", "", "", "ms", "ms", "ms", "1st half",
              "2nd half", "");
  bool all_linear = true;
  for (int format = 0; format < kFormatCount; ++format) {
    const Format& f = kFormats[format];
    double ms[3];
    for (int length = 0; length < 3; ++length) ms[length] = median_ms(runs[format][length]);
    const double first = (ms[1] - ms[0]) / static_cast<double>(notes[1] - notes[0]) * 1e6;
    const double second = (ms[2] - ms[1]) / static_cast<double>(notes[2] - notes[1]) * 1e6;
    const double growth = second / first - 1;
    const bool linear = (f.stops || growth >= -0.1) && growth <= 0.1;
    all_linear = all_linear && linear;
    std::printf("%-12s %-7s %9.1f %9.1f %9.1f %9.1f %9.1f %+7.1f%% %s\n", f.label,
                f.piece ? "4 parts" : "source", ms[0], ms[1], ms[2], first, second, growth * 100,
                linear ? (f.stops ? "(the roll stops at 1000 lines)" : "") : "NOT LINEAR");
  }
  std::printf(
      "\ntargets:\n  every format's time per further note within 10 %% across the range (the roll "
      "and the page: no more than 10 %% dearer): %s\n",
      all_linear ? "met" : "NOT MET");
  return 0;
}
