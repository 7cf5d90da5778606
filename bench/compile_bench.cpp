// In-process benchmarks of the compile library, on pieces held in memory:
// no process start-up, no files. Compile measures the whole job (scanner,
// parser, score actions and listing text); Events drops the events instead
// of writing them, so it measures the scanner, parser and score alone;
// ListingLines measures the listing writer alone. EventsOnReference is
// Events on the reference parse engine, which walks the tables as written.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "compile/compile.hpp"
#include "core/event_sink.hpp"
#include "formats/listing/listing_writer.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "piece_generator.hpp"

namespace {

constexpr std::uint64_t kSeed = 2024;  // the seed bench/run.sh uses

// Takes every event and keeps only a count of note and pause lines.
class CountingSink final : public nuvor::EventListener {
 public:
  void note(std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool) override { ++notes; }
  void pause(std::int16_t, std::int16_t) override { ++notes; }
  long notes = 0;
};

struct Piece {
  std::string text;
  long notes = 0;  // note and pause lines of its listing
};

const Piece& piece(long size) {
  static std::map<long, Piece> pieces;
  auto [it, fresh] = pieces.try_emplace(size);
  if (fresh) {
    it->second.text = nuvor::bench::generate_piece(size, kSeed);
    CountingSink counter;
    nuvor::NullSink null;
    auto console = std::make_unique<nuvor::TextWriter>(null);
    nuvor::compile(it->second.text, counter, *console, {});
    it->second.notes = counter.notes;
  }
  return it->second;
}

void report(benchmark::State& state, const Piece& p) {
  const auto iterations = static_cast<std::int64_t>(state.iterations());
  state.SetBytesProcessed(iterations * static_cast<std::int64_t>(p.text.size()));
  state.counters["notes"] = static_cast<double>(p.notes);
  state.counters["notes/s"] = benchmark::Counter(
      static_cast<double>(p.notes) * static_cast<double>(iterations), benchmark::Counter::kIsRate);
}

void BM_Compile(benchmark::State& state) {
  const Piece& p = piece(state.range(0));
  nuvor::NullSink null;
  auto listing_text = std::make_unique<nuvor::TextWriter>(null);
  auto console = std::make_unique<nuvor::TextWriter>(null);
  nuvor::ListingWriter listing(*listing_text);
  for (auto _ : state) {
    benchmark::DoNotOptimize(nuvor::compile(p.text, listing, *console, {}));
    listing_text->flush();
    console->flush();
  }
  report(state, p);
}

void events_on(benchmark::State& state, nuvor::Engine engine, bool places = false) {
  const Piece& p = piece(state.range(0));
  nuvor::NullSink null;
  auto console = std::make_unique<nuvor::TextWriter>(null);
  CountingSink events;
  nuvor::CompileSettings settings;
  settings.engine = engine;
  nuvor::EventPlace place;
  if (places) settings.event_place = &place;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nuvor::compile(p.text, events, *console, settings));
    console->flush();
  }
  benchmark::DoNotOptimize(events.notes);
  report(state, p);
}

void BM_Events(benchmark::State& state) {
  events_on(state, nuvor::Engine::kFast);
}

void BM_EventsOnReference(benchmark::State& state) {
  events_on(state, nuvor::Engine::kReference);
}

// The same with the place of every event kept, as nvs2mid asks.
void BM_EventsWithPlaces(benchmark::State& state) {
  events_on(state, nuvor::Engine::kFast, true);
}

// 1000 note and pause lines of varied width per iteration.
void BM_ListingLines(benchmark::State& state) {
  nuvor::NullSink null;
  auto text = std::make_unique<nuvor::TextWriter>(null);
  nuvor::ListingWriter listing(*text);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      if (i % 9 == 8) {
        listing.pause(static_cast<std::int16_t>(12 * (i % 16)), 0);
      } else {
        listing.note(static_cast<std::int16_t>(36 + i % 60),
                     static_cast<std::int16_t>(6 * (i % 33)),
                     static_cast<std::int16_t>(5 * (i % 37)), 64, (i & 64) != 0);
      }
    }
  }
  text->flush();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}

BENCHMARK(BM_Compile)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Events)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventsOnReference)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventsWithPlaces)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
