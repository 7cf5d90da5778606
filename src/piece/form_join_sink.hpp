// The sections of a part's form, compiled one after another, as one stream
// of events: as if the form were written out in one source.
//
// At each join the settings the next section starts with (its source's
// tempo, key and time signatures and volume in force where it starts, the
// defaults where none is written) are handed on where they differ from those
// in force at the end of the section before; a bar the section before left
// open is closed; the bar lines are numbered through the whole form.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/event_sink.hpp"

namespace nuvor {

class FormJoinSink final : public EventSink {
 public:
  explicit FormJoinSink(EventSink& out) : out_(out) {}

  // The next section's events follow.
  void begin_section();
  // The section's events are over.
  void end_section();
  // Bar lines handed on so far.
  std::int64_t bars() const { return bars_; }

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t gate) override;
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t velocity) override;
  void tempo(std::int16_t tempo) override;
  void tuplet_begin(std::int16_t count, std::int16_t span) override;
  void tuplet_end() override;
  void quoted_text(std::string_view bytes) override;
  void quoted_text_end() override;

 private:
  struct Settings {
    std::int16_t tempo = 120;
    std::int16_t key_count = 0;
    bool key_sharps = true;
    std::int16_t time_numerator = 4;
    std::int16_t time_denominator = 4;
    std::int16_t volume = 64;
  };
  enum Kind { kTempo, kKey, kTime, kVolume, kKinds };
  // The settings gathered at the section's start go out where they differ,
  // in the order they came (those the section leaves at their defaults first).
  void settle();
  void hand_on(Kind kind, const Settings& next);
  void advance(std::int16_t step);

  EventSink& out_;
  Settings current_;                   // in force in the stream handed on
  Settings opening_;                   // the section's own, while it opens
  std::array<int, kKinds> arrived_{};  // when each came while the section opens
  int arrivals_ = 0;
  bool opening_section_ = false;
  bool first_section_ = true;
  std::int64_t bars_ = 0;
  std::int32_t bar_ticks_ = 0;  // ticks since the last bar line
  bool bar_open_ = false;       // notes or rests since the last bar line
};

}  // namespace nuvor
