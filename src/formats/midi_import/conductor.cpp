/*
 * Turns file ticks into source ticks, gathers tempo, time and key marks in lists sorted by time,
 * and walks the bar lines the time marks give. Conductor::read converts the time of a mark before
 * add_mark files it. BarClock then steps through the finished time marks: advance takes up the
 * signatures it has reached, and settle shortens the bar if the next one falls inside it.
 */
#include "formats/midi_import/conductor.hpp"

#include <algorithm>

namespace nuvor::import {

std::int64_t TimeBase::to_source(std::uint64_t file_ticks) const {
  const auto quarter = static_cast<unsigned __int128>(ticks_per_quarter) * 4;
  const auto scaled = static_cast<unsigned __int128>(file_ticks) * static_cast<unsigned>(whole);
  // Half the divisor is added to round: at 480 ticks per quarter and a whole of 192, file tick 105
  // is 10.5 and gives 11.
  return snap(static_cast<std::int64_t>((scaled + quarter / 2) / quarter));
}

std::int64_t TimeBase::snap(std::int64_t ticks) const {
  if (grid <= 1) return ticks;
  return (ticks + grid / 2) / grid * grid;
}

namespace {

template <typename Mark>
void add_mark(std::vector<Mark>& marks, const Mark& mark) {
  // Marks come track by track: keep them in time order, the later track's
  // mark replacing one at the same time.
  auto at = std::lower_bound(marks.begin(), marks.end(), mark.time,
                             [](const Mark& m, std::int64_t t) { return m.time < t; });
  if (at != marks.end() && at->time == mark.time) {
    *at = mark;
  } else {
    marks.insert(at, mark);
  }
}

}  // namespace

void Conductor::read(const SmfFile& file, const TimeBase& base) {
  for (int i = 0; i < file.track_count(); ++i) {
    TrackReader reader = file.track(i);
    SmfEvent event;
    while (reader.next(event)) {
      if (event.kind != SmfEvent::Kind::kMeta) continue;
      // Snapping can bring marks a little apart to the same time, where add_mark keeps the one
      // read last.
      const std::int64_t time = base.to_source(event.time);
      const auto& d = event.data;
      if (event.meta_type == 0x51 && d.size() == 3) {
        add_mark(tempos_, TempoMark{time, (std::uint32_t{d[0]} << 16) | (d[1] << 8) | d[2]});
      } else if (event.meta_type == 0x58 && d.size() >= 2 && d[0] > 0 && d[1] <= 6) {
        add_mark(times_, TimeMark{time, d[0], 1 << d[1]});
      } else if (event.meta_type == 0x59 && d.size() >= 1) {
        // The byte is signed: 0xFD is -3, three flats.
        const int sharps = static_cast<std::int8_t>(d[0]);
        if (sharps >= -7 && sharps <= 7) add_mark(keys_, KeyMark{time, sharps});
      }
    }
  }
}

// The clock keeps a reference to the marks, so they must outlive it.
BarClock::BarClock(const std::vector<TimeMark>& times, int whole) : times_(times), whole_(whole) {
  length_ = bar_ticks(0);
  if (!times_.empty() && times_[0].time == 0) {
    sign_ = 1;
    length_ = std::max<std::int64_t>(1, times_[0].numerator * whole_ / times_[0].denominator);
  }
  next_ = length_;
  settle();
}

std::int64_t BarClock::bar_ticks(std::size_t) const {
  return whole_;  // 4/4 before any signature
}

// A signature before the next bar line cuts the bar short there.
void BarClock::settle() {
  if (sign_ < times_.size() && times_[sign_].time < next_) next_ = times_[sign_].time;
  if (next_ <= start_) next_ = start_ + 1;
}

void BarClock::advance() {
  start_ = next_;
  ++number_;
  // With a whole of 192, a 3/4 mark at 100 ends the first bar there; the next one is 144 ticks
  // long and ends at 244.
  while (sign_ < times_.size() && times_[sign_].time <= start_) {
    length_ =
        std::max<std::int64_t>(1, times_[sign_].numerator * whole_ / times_[sign_].denominator);
    ++sign_;
  }
  next_ = start_ + length_;
  settle();
}

}  // namespace nuvor::import
