/*
 * Adds up the steps of events into a running tick, records that tick at each bar line, and
 * remembers the start of the bar where the first event at or after the edit falls. The place is
 * read through a pointer at each event, so it must be up to date before the call.
 */
#include "live/bar_clock.hpp"

#include <algorithm>

namespace nuvor {

namespace {

bool at_or_after(SourcePlace place, SourcePlace mark) {
  return place.line > mark.line || (place.line == mark.line && place.column >= mark.column);
}

}  // namespace

void BarClock::bar(std::int16_t, std::int16_t) {
  event(0);
  // The JSON array already begins with 0.
  if (now_ == bar_start_ && now_ == 0) return;  // a bar line at the very start opens bar 1
  bar_start_ = now_;
  bar_ticks_ += ',';
  bar_ticks_ += std::to_string(now_);
}

void BarClock::event(std::int16_t step) {
  // Tested before now_ moves and, for a bar line, before bar_start_ does, so an edited bar line
  // belongs to the bar it ends.
  if (edit_bar_ < 0 && edited_.known() && places_ != nullptr && places_->element.known() &&
      at_or_after(places_->element, edited_)) {
    edit_bar_ = bar_start_;
  }
  now_ += std::max<std::int16_t>(step, 0);
}

std::int64_t BarClock::edit_bar_tick() const {
  if (!edited_.known()) return -1;
  return edit_bar_ >= 0 ? edit_bar_ : bar_start_;
}

SourcePlace first_difference(std::string_view before, std::string_view after) {
  const std::size_t common = std::min(before.size(), after.size());
  std::size_t at = 0;
  while (at < common && before[at] == after[at]) ++at;
  // When one text is a prefix of the other, the place is where the shorter one ends.
  if (at == before.size() && at == after.size()) return {};
  SourcePlace place{1, 1};
  for (std::size_t i = 0; i < at; ++i) {
    const auto byte = static_cast<unsigned char>(after[i]);
    if (byte == '\n') {
      ++place.line;
      place.column = 1;
    } else if (byte != '\r' && (byte < 0x80 || byte >= 0xC0)) {
      ++place.column;
    }
  }
  return place;
}

}  // namespace nuvor
