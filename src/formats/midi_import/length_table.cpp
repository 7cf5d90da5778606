/*
 * Works out, for a given whole note, how each count of ticks is best spelled as a length number
 * with dots. The constructor fills the table once by trying spellings from plainest to least
 * plain, and the lookups then only read it.
 */
#include "formats/midi_import/length_table.hpp"

#include <cstdio>

namespace nuvor::import {

namespace {

bool power_of_two(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

// How plain a length number with dots reads: 0 is plainest.
int tier_of(int number, int dots) {
  if (power_of_two(number)) return dots == 0 ? 0 : dots == 1 ? 1 : dots == 2 ? 3 : 5;
  if (number % 3 == 0 && power_of_two(number / 3) && dots == 0) return 2;
  return dots == 0 ? 4 : 6;
}

}  // namespace

// Dots must be 0 to 3 and number above 0. With a whole of 192, a quarter with two dots is 192 * 7
// / (4 * 4) = 84.
int length_ticks(int whole_ticks, int number, int dots) {
  static constexpr int kTimes[] = {1, 3, 7, 15};
  static constexpr int kParts[] = {1, 2, 4, 8};
  return whole_ticks * kTimes[dots] / (number * kParts[dots]);
}

LengthTable::LengthTable(int whole_ticks) : whole_(whole_ticks) {
  // Tiers run outermost because the first spelling to reach a tick count keeps it: at 192, both 97
  // and 128 divide to 1 tick, and 128 wins by its lower tier.
  for (int tier = 0; tier <= 6; ++tier) {
    for (int dots = 0; dots <= 3; ++dots) {
      for (int number = 1; number <= whole_ticks; ++number) {
        if (tier_of(number, dots) != tier) continue;
        const int ticks = length_ticks(whole_ticks, number, dots);
        if (ticks <= 0 || ticks > kMaxTicks || entries_[ticks].number != 0) continue;
        Entry& entry = entries_[ticks];
        entry.number = static_cast<std::uint16_t>(number);
        entry.dots = static_cast<std::uint8_t>(dots);
        entry.tier = static_cast<std::uint8_t>(tier);
        std::snprintf(entry.text, sizeof entry.text, "%d%.*s", number, dots, "...");
      }
    }
  }
}

std::string_view LengthTable::text(int ticks) const {
  // The view points into the table, which must outlive it.
  return writable(ticks) ? std::string_view(entries_[ticks].text) : std::string_view();
}

int LengthTable::longest_within(int ticks, Kind kind) const {
  for (int t = ticks > kMaxTicks ? kMaxTicks : ticks; t > 0; --t) {
    if (kind == Kind::kPlain ? plain(t) : kind == Kind::kReadable ? readable(t) : writable(t)) {
      return t;
    }
  }
  return 0;
}

}  // namespace nuvor::import
