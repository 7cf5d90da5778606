// The tune of the jitter sweep: sixteenths, eighths, quarters, triplet
// eighths and chords at 120 a minute (quarter notes of half a second),
// played with every onset and length moved by up to a jitter either way,
// as a MIDI file of format 0 at 480 ticks a quarter note. Seeded, so that
// the tests and make bench play the very same notes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/piece_generator.hpp"

namespace nuvor::bench {

struct Played {
  int pitch;
  double onset;  // seconds
  double length;
  int velocity = 80;
};

inline std::vector<Played> jitter_tune(int bars, std::uint64_t seed) {
  Rng rng(seed);
  std::vector<Played> notes;
  for (int bar = 0; bar < bars; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      const double start = (bar * 4 + beat) * 0.5;
      const int pitch = 55 + rng.below(20);
      switch (rng.below(5)) {
        case 0:
          notes.push_back({pitch, start, 0.45});
          notes.push_back({pitch + 4, start, 0.45});
          break;
        case 1:
          for (int i = 0; i < 2; ++i) notes.push_back({pitch + i, start + i * 0.25, 0.2});
          break;
        case 2:
          for (int i = 0; i < 4; ++i) notes.push_back({pitch + i, start + i * 0.125, 0.1});
          break;
        case 3:
          for (int i = 0; i < 3; ++i) notes.push_back({pitch + i, start + i / 6.0, 0.14});
          break;
        default:
          notes.push_back({pitch, start, 0.2});
          notes.push_back({pitch + 2, start + 0.25, 0.1});
          notes.push_back({pitch + 3, start + 0.375, 0.1});
          break;
      }
    }
  }
  return notes;
}

// Onsets and lengths moved by up to `jitter_ms` either way.
inline std::vector<Played> jittered(std::vector<Played> notes, int jitter_ms) {
  Rng rng(static_cast<std::uint64_t>(jitter_ms) + 1);
  auto wobble = [&] { return (rng.below(2 * jitter_ms + 1) - jitter_ms) / 1000.0; };
  for (Played& n : notes) {
    n.onset = std::max(0.0, n.onset + wobble());
    n.length = std::max(0.02, n.length + wobble());
  }
  return notes;
}

// The notes as a MIDI file at 120 a minute, 480 ticks a quarter note.
inline std::string played_midi(const std::vector<Played>& notes) {
  struct Event {
    std::int64_t tick;
    int order;
    std::string bytes;
  };
  auto be32 = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto varlen = [](std::uint32_t v) {
    std::string out(1, char(v & 0x7F));
    while (v >>= 7) out.insert(out.begin(), char((v & 0x7F) | 0x80));
    return out;
  };
  std::vector<Event> events;
  auto tick = [](double seconds) { return std::max<std::int64_t>(0, std::llround(seconds * 960)); };
  for (const Played& n : notes) {
    events.push_back({tick(n.onset), 1, {char(0x90), char(n.pitch), char(n.velocity)}});
    events.push_back({tick(n.onset + n.length), 0, {char(0x80), char(n.pitch), char(0)}});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string body = std::string("\x00\xff\x51\x03\x07\xa1\x20", 7);  // 120 a minute
  std::int64_t now = 0;
  for (const Event& e : events) {
    body += varlen(static_cast<std::uint32_t>(e.tick - now)) + e.bytes;
    now = e.tick;
  }
  body += std::string("\x00\xff\x2f\x00", 4);
  return "MThd" + be32(6) + std::string{0, 0, 0, 1, char(480 >> 8), char(480 & 0xFF)} + "MTrk" +
         be32(static_cast<std::uint32_t>(body.size())) + body;
}

// Of the written notes, the share that sound at the very tick written (48
// to the quarter note) among `heard`: (pitch, tick at 48 a quarter) pairs.
inline double exact_share(const std::vector<Played>& written,
                          std::vector<std::pair<int, std::int64_t>> heard) {
  std::sort(heard.begin(), heard.end());
  std::size_t exact = 0;
  for (const Played& n : written) {
    const std::pair<int, std::int64_t> want{n.pitch, std::llround(n.onset * 96)};
    if (std::binary_search(heard.begin(), heard.end(), want)) ++exact;
  }
  return static_cast<double>(exact) / static_cast<double>(written.size());
}

}  // namespace nuvor::bench
