// Where the bars start, and the bar of an edit, for a page that follows a
// source as it changes: the page keeps its place as a bar and a beat across
// a new version (the bar's start tick and the ticks into it), and can play
// again from the bar that holds the first element an edit changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "io/source_place.hpp"

namespace nuvor {

class BarClock final : public EventSink {
 public:
  // `places`: where the compile leaves each event's place. `edited`: the
  // first place an edit changed (unknown when there is none).
  BarClock(const EventPlace* places, SourcePlace edited) : places_(places), edited_(edited) {}

  void note(std::int16_t, std::int16_t step, std::int16_t, std::int16_t, bool) override {
    event(step);
  }
  void pause(std::int16_t step, std::int16_t) override { event(step); }
  void bar(std::int16_t, std::int16_t) override;
  void key_signature(std::int16_t, bool) override { event(0); }
  void time_signature(std::int16_t, std::int16_t) override { event(0); }
  void volume(std::int16_t) override { event(0); }
  void tempo(std::int16_t) override { event(0); }
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view) override {}
  void quoted_text_end() override {}

  // The ticks where each bar starts, the first at 0, as a JSON array.
  std::string bar_ticks_json() const { return "[0" + bar_ticks_ + "]"; }
  // The tick where the bar of the first event at or after the edited place
  // starts (the last bar's start when the edit follows every event); -1
  // without an edit.
  std::int64_t edit_bar_tick() const;

 private:
  void event(std::int16_t step);

  const EventPlace* places_;
  SourcePlace edited_;
  std::int64_t now_ = 0;
  std::int64_t bar_start_ = 0;
  std::int64_t edit_bar_ = -1;
  std::string bar_ticks_;  // ",96,288": every bar's start after the first
};

// The place of the first byte where `after` differs from `before`, counted
// as the compile counts lines and columns; unknown when they are the same.
SourcePlace first_difference(std::string_view before, std::string_view after);

}  // namespace nuvor
