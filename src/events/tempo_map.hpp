// The tempos of a piece's first part, and the check that a later part's
// tempo lines agree with them. The first track of a file of several parts
// holds the tempos for all of them, so a later part that asks for another
// tempo would not be played as written: it gets one warning, at the first
// tempo line that disagrees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/event_sink.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

// Listing time of the events a sink has seen: each starts where the steps
// before it end (a negative step counts as 0).
class ListingClock : public EventListener {
 public:
  void note(std::int16_t, std::int16_t step, std::int16_t, std::int16_t, bool) override {
    advance(step);
  }
  void pause(std::int16_t step, std::int16_t) override { advance(step); }
  void bar(std::int16_t number, std::int16_t) override { bar_ = number; }

 protected:
  std::int64_t now() const { return now_; }
  std::int16_t bar_number() const { return bar_; }

 private:
  void advance(std::int16_t step) {
    if (step > 0) now_ += step;
  }
  std::int64_t now_ = 0;
  std::int16_t bar_ = 1;
};

class TempoMap final : public ListingClock {
 public:
  // Tempo changes kept; a first part with more is compared only up to the
  // last one kept.
  static constexpr std::size_t kCapacity = 4096;
  static constexpr std::int16_t kDefaultTempo = 120;

  void tempo(std::int16_t tempo) override;

  // The tempo in force at `time` once every tempo line up to it has been
  // read; `cursor` remembers where the last call ended (times only grow).
  std::int16_t tempo_at(std::int64_t time, std::size_t& cursor) const;
  // Whether `time` lies within what was kept.
  bool covers(std::int64_t time) const { return !overflowed_ || time <= last_kept_time_; }

 private:
  struct Change {
    std::int64_t time;
    std::int16_t tempo;
  };
  std::array<Change, kCapacity> changes_{};
  std::size_t count_ = 0;
  bool overflowed_ = false;
  std::int64_t last_kept_time_ = 0;
};

class TempoAgreement final : public ListingClock {
 public:
  // `part` names the part in the warning ("part 2, bass").
  TempoAgreement(const TempoMap& first, std::string_view part, TextWriter& warnings)
      : first_(first), part_(part), warnings_(warnings) {}

  void tempo(std::int16_t tempo) override;
  bool disagreed() const { return warned_; }

 private:
  const TempoMap& first_;
  std::string_view part_;
  TextWriter& warnings_;
  std::size_t cursor_ = 0;
  bool warned_ = false;
};

}  // namespace nuvor
