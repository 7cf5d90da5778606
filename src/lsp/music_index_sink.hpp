// The sink that builds a MusicIndex while a source compiles with places, and
// runs nvs2mid's bar check beside it, each report a warning at the bar line
// that closes the bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/event_sink.hpp"
#include "events/bar_check.hpp"
#include "events/playing_clock.hpp"
#include "io/byte_io.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"
#include "lsp/music_index.hpp"
#include "lsp/source_diagnostic.hpp"

namespace nuvor::lsp {

class MusicIndexSink final : public EventSink {
 public:
  // `place`: where the compile leaves each event's place.
  MusicIndexSink(MusicIndex& index, std::vector<SourceDiagnostic>& diagnostics,
                 const EventPlace& place, std::int16_t whole_ticks);

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t gate) override;
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t velocity) override;
  void tempo(std::int16_t tempo) override;
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view bytes) override;
  void quoted_text_end() override;

  // Puts the elements in the order of the source; call once the compile is over.
  void finish();

 private:
  IndexedElement& add(ElementKind kind);
  void advance(std::int16_t step);

  MusicIndex& index_;
  std::vector<SourceDiagnostic>& diagnostics_;
  const EventPlace& place_;
  PlayingClock clock_;
  // The bar check's words are taken from it; its lines go nowhere.
  NullSink bar_report_sink_;
  TextWriter bar_report_out_{bar_report_sink_};
  BarCheck bar_check_;
  std::int32_t bar_ = 1;
  std::int32_t tick_in_bar_ = 0;
  std::int16_t time_num_ = 4;
  std::int16_t time_den_ = 4;
  bool have_time_ = false;
  std::int16_t tempo_ = 120;
  std::int16_t velocity_ = 64;
  bool in_text_ = false;
};

}  // namespace nuvor::lsp
