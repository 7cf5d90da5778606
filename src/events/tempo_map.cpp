/*
 * TempoMap lists the first part's tempo changes in order of time; TempoAgreement looks up a later
 * part's tempos there and warns once.
 */
#include "events/tempo_map.hpp"

namespace nuvor {

void TempoMap::tempo(std::int16_t tempo) {
  if (count_ == kCapacity) {
    overflowed_ = true;
    return;
  }
  changes_[count_++] = {now(), tempo};
  last_kept_time_ = now();
}

std::int16_t TempoMap::tempo_at(std::int64_t time, std::size_t& cursor) const {
  while (cursor < count_ && changes_[cursor].time <= time) ++cursor;
  // Of several changes at the same time the last one counts, since the cursor has passed them all;
  // before the first change it is 120.
  return cursor == 0 ? kDefaultTempo : changes_[cursor - 1].tempo;
}

void TempoAgreement::tempo(std::int16_t tempo) {
  if (warned_ || !first_.covers(now())) return;
  const std::int16_t wanted = first_.tempo_at(now(), cursor_);
  if (wanted == tempo) return;
  warned_ = true;
  warnings_.write("piece: ");
  warnings_.write(part_);
  warnings_.write(" asks for TEMPO ");
  warnings_.write_int(tempo);
  warnings_.write(" in bar ");
  warnings_.write_int(bar_number());
  warnings_.write(" where the first part plays at ");
  warnings_.write_int(wanted);
  warnings_.write("; its tempos are left out\n");
}

}  // namespace nuvor
