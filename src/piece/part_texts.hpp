// What the page of a part that plays a form shows of it: each source the
// form reads, once, in the order the form first plays it, and where in the
// part's time each turn of the form starts, so that the page's marks go
// back to a section's text each time it plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_sink.hpp"
#include "piece/piece_file.hpp"

namespace nuvor {

struct PartTexts {
  // The first turn that reads each text, for its source.
  std::vector<const FormTurn*> firsts;
  // The text each turn of the form reads, by the turn's place in the form.
  std::vector<std::size_t> text_of_turn;
  // How many times the section of each turn plays in the whole form.
  std::vector<int> times_of_turn;
  // Each text's heading: its source and the sections that play it.
  std::vector<std::string> headings;
};

// Empty for a part without a form.
PartTexts part_texts(const PiecePart& part);

// The tick at which each turn's first note or rest sounds, in the time of
// the events it hears (after the piece's chosen bars); -1 for a turn that
// sounds nothing there.
class TurnStarts final : public EventListener {
 public:
  explicit TurnStarts(std::size_t turns) : starts_(turns, -1) {}

  // The events that follow are turn `turn`'s (its place in the form).
  void begin_turn(std::size_t turn) {
    turn_ = turn;
    waiting_ = turn < starts_.size();
  }
  const std::vector<std::int64_t>& starts() const { return starts_; }

  void note(std::int16_t, std::int16_t step, std::int16_t, std::int16_t, bool) override {
    advance(step);
  }
  void pause(std::int16_t step, std::int16_t) override { advance(step); }

 private:
  // The roll's clock: steps of 0 or less take no time.
  void advance(std::int16_t step) {
    if (waiting_) {
      starts_[turn_] = ticks_;
      waiting_ = false;
    }
    if (step > 0) ticks_ += step;
  }

  std::vector<std::int64_t> starts_;
  std::int64_t ticks_ = 0;
  std::size_t turn_ = 0;
  bool waiting_ = false;
};

}  // namespace nuvor
