// The bar check of nvs2mid: every bar line reports the bar it closes when
// that bar's length differs from what the last time signature asks for, in
// the time signature's own beats, at the bar line, as compilers report:
// "song.NVS:3:17: warning: bar 2 holds 6 eighths; 7/8 needs 7". Bars before
// the first time signature are not checked, nor is the last bar when no bar
// line closes it. A first bar shorter than its time signature is a pickup
// (an upbeat), as a score engraves it, and is not reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

// The report of a bar that does not fit TIME n/d: "bar 8 holds 6 eighths;
// 7/8 needs 7". Counted in the signature's beat when it counts both the bar
// and the need exactly, else in the largest finer note value that does
// ("bar 3 holds 7 eighths; 4/4 needs 8 eighths"), else in ticks, exact to a
// fraction ("37 1/2 ticks").
std::string bar_misfit_text(long bar, std::int16_t held_ticks, std::int16_t numerator,
                            std::int16_t denominator, std::int16_t whole_ticks);
// A length in the same units as the report of a bar of TIME n/d.
std::string length_in_bar_units(std::int16_t ticks, std::int16_t numerator,
                                std::int16_t denominator, std::int16_t whole_ticks);

class BarCheck final : public EventListener {
 public:
  // `whole_ticks`: ticks per whole note of the compile; every report names
  // the source `file_name`. With `places` (filled by the compile just
  // before each event), a report also gives the bar line's line and column.
  BarCheck(TextWriter& report, std::int16_t whole_ticks, std::string_view file_name = {},
           const EventPlace* places = nullptr)
      : report_(report), file_name_(file_name), places_(places), whole_(whole_ticks) {}

  void note(std::int16_t, std::int16_t step, std::int16_t, std::int16_t, bool) override {
    played_ = static_cast<std::int16_t>(played_ + step);
  }
  void pause(std::int16_t step, std::int16_t) override {
    played_ = static_cast<std::int16_t>(played_ + step);
  }
  void bar(std::int16_t number, std::int16_t ticks) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override {
    numerator_ = numerator;
    denominator_ = denominator;
    have_time_ = true;
  }

  // The source the events that follow come from, which the reports name
  // from then on (a section of a form may be read from another source).
  void name_file(std::string_view file_name) { file_name_ = file_name; }

  // Bars reported so far.
  long reported() const { return reported_; }
  // The last report's words ("bar 2 holds 3 quarters; 4/4 needs 4") and
  // its note ("" for none), for programs that show them in a form of
  // their own.
  const std::string& last_report() const { return last_report_; }
  const std::string& last_note() const { return last_note_; }
  // Whether the last bar closed was a pickup, shorter than its time
  // signature and so not reported.
  bool last_was_pickup() const { return last_was_pickup_; }
  // Bar lines seen so far: the bars of a part, for comparing parts.
  long bars_closed() const { return bars_closed_; }

 private:
  void report(std::string_view kind, SourcePlace at, std::string_view text);

  TextWriter& report_;
  std::string file_name_;
  const EventPlace* places_;
  std::int16_t whole_;
  std::int16_t numerator_ = 4;
  std::int16_t denominator_ = 4;
  bool have_time_ = false;
  // The steps of the notes and rests since the last bar line, which differ
  // from the bar's count only where a sequence counted one of its lengths.
  std::int16_t played_ = 0;
  long reported_ = 0;
  long bars_closed_ = 0;
  std::string last_report_;
  std::string last_note_;
  bool last_was_pickup_ = false;
};

}  // namespace nuvor
