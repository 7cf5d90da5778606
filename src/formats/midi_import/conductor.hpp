// What every part of an imported piece shares: the time base (file ticks to
// source ticks), the tempo map, the time and key signatures, and the bars
// the time signatures give. Read from all tracks before any part is written.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/midi_import/smf_reader.hpp"

namespace nuvor::import {

// File ticks to source ticks: round(file * whole / (4 * per_quarter)),
// then to the grid when there is one.
struct TimeBase {
  int ticks_per_quarter = 48;
  int whole = 192;
  int grid = 0;  // source ticks; 0: no quantising
  std::int64_t to_source(std::uint64_t file_ticks) const;
  std::int64_t snap(std::int64_t source_ticks) const;
};

struct TempoMark {
  std::int64_t time;
  std::uint32_t micros;  // per quarter note
};
struct TimeMark {
  std::int64_t time;
  int numerator;
  int denominator;
};
struct KeyMark {
  std::int64_t time;
  int sharps;  // -7 (seven flats) to 7
};

class Conductor {
 public:
  // Collects the tempos and signatures of every track of `file` (already
  // checked); a mark within a grid step of another of its kind replaces it.
  void read(const SmfFile& file, const TimeBase& base);

  const std::vector<TempoMark>& tempos() const { return tempos_; }
  const std::vector<TimeMark>& times() const { return times_; }
  const std::vector<KeyMark>& keys() const { return keys_; }

 private:
  std::vector<TempoMark> tempos_;
  std::vector<TimeMark> times_;
  std::vector<KeyMark> keys_;
};

// The bar lines the time signatures give, one after the other: 4/4 until
// the first signature; a signature that falls inside a bar starts a new one.
class BarClock {
 public:
  BarClock(const std::vector<TimeMark>& times, int whole);
  std::int64_t next_bar() const { return next_; }
  int bar_number() const { return number_; }  // the bar that holds times before next_bar()
  // Moves on to the bar that begins at next_bar().
  void advance();

 private:
  std::int64_t bar_ticks(std::size_t sign) const;
  void settle();

  const std::vector<TimeMark>& times_;
  int whole_;
  std::size_t sign_ = 0;  // the signatures before this one are in force
  std::int64_t start_ = 0;
  std::int64_t next_ = 0;
  std::int64_t length_ = 0;
  int number_ = 1;
};

}  // namespace nuvor::import
