// The bar check of nvs2mid: every bar line reports the bar it closes when
// that bar's ticks differ from what the last time signature asks for
// ("bar 5 holds 180 ticks, TIME 4/4 needs 192"). Bars before the first time
// signature are not checked, nor is the last bar when no bar line closes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

class BarCheck final : public EventSink {
 public:
  // `whole_ticks`: ticks per whole note of the compile; every report begins
  // with `prefix` ("song.NVS: ").
  BarCheck(TextWriter& report, std::int16_t whole_ticks, std::string_view prefix = {})
      : report_(report), prefix_(prefix), whole_(whole_ticks) {}

  void note(std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool) override {}
  void pause(std::int16_t, std::int16_t) override {}
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t, bool) override {}
  void time_signature(std::int16_t numerator, std::int16_t denominator) override {
    numerator_ = numerator;
    denominator_ = denominator;
    have_time_ = true;
  }
  void volume(std::int16_t) override {}
  void tempo(std::int16_t) override {}
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view) override {}
  void quoted_text_end() override {}

  // Bars reported so far.
  long reported() const { return reported_; }
  // Bar lines seen so far: the bars of a part, for comparing parts.
  long bars_closed() const { return bars_closed_; }

 private:
  TextWriter& report_;
  std::string prefix_;
  std::int16_t whole_;
  std::int16_t numerator_ = 4;
  std::int16_t denominator_ = 4;
  bool have_time_ = false;
  long reported_ = 0;
  long bars_closed_ = 0;
};

}  // namespace nuvor
