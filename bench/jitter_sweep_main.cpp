// make bench: the jitter sweep of mid2nvs against its target. The tune of
// the tests is played with onsets and lengths moved by up to 0 to 40 ms,
// read back with mid2nvs, compiled with nvs2mid, and the onsets heard at
// the very tick written are counted (read with the project's MIDI reader).
//   nuvor_bench_jitter MID2NVS NVS2MID SCRATCH
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/jitter_tune.hpp"
#include "bench/process_timing.hpp"
#include "formats/midi_import/smf_reader.hpp"

namespace {

namespace fs = std::filesystem;
using nuvor::import::SmfEvent;

// (pitch, onset at 48 ticks a quarter note) of every note-on of the file.
std::vector<std::pair<int, std::int64_t>> heard(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  nuvor::import::SmfFile midi;
  std::vector<std::pair<int, std::int64_t>> notes;
  if (!midi.open(bytes) || !midi.check_events()) {
    std::fprintf(stderr, "bench: %s: %s\n", file.c_str(), midi.error().c_str());
    std::exit(1);
  }
  for (int t = 0; t < midi.track_count(); ++t) {
    nuvor::import::TrackReader reader = midi.track(t);
    SmfEvent event;
    while (reader.next(event)) {
      if (event.kind == SmfEvent::Kind::kChannel && (event.status >> 4) == 0x9 && event.data2 > 0) {
        notes.emplace_back(event.data1,
                           static_cast<std::int64_t>(event.time) * 48 / midi.ticks_per_quarter());
      }
    }
  }
  return notes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nuvor_bench_jitter MID2NVS NVS2MID SCRATCH\n");
    return 2;
  }
  const std::string mid2nvs = argv[1];
  const std::string nvs2mid = argv[2];
  const fs::path dir = fs::path(argv[3]) / "jitter";
  fs::create_directories(dir);
  const std::vector<nuvor::bench::Played> written = nuvor::bench::jitter_tune(48, 5);
  std::printf("mid2nvs jitter sweep (%zu notes at 120 a minute), onsets exact:", written.size());
  double at_most = 0;
  for (const int jitter_ms : {0, 10, 20, 30, 40}) {
    std::ofstream(dir / "in.mid", std::ios::binary)
        << nuvor::bench::played_midi(nuvor::bench::jittered(written, jitter_ms));
    nuvor::bench::run(dir, {mid2nvs, "-q", "--force", "in.mid"}, "import.txt");
    nuvor::bench::run(dir, {nvs2mid, "-q", "--force", "-o", "back.mid", "in.NVS"}, "export.txt");
    at_most = nuvor::bench::exact_share(written, heard(dir / "back.mid"));
    std::printf("  ±%d ms %.1f %%", jitter_ms, 100 * at_most);
  }
  std::printf(
      "\nmid2nvs target: at ±40 ms at least 99.0 %% of the onsets exact; measured %.1f %% (%s)\n",
      100 * at_most, at_most >= 0.99 ? "met" : "NOT met");
  return 0;
}
