// The event listing: one text line per event, in the exact layout users diff.
#pragma once

#include "core/event_sink.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

class ListingWriter final : public EventSink {
 public:
  explicit ListingWriter(TextWriter& out) : out_(out) {}

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t gate) override;
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t velocity) override;
  void tempo(std::int16_t tempo) override;
  // The listing shows a tuplet only by its tones' steps.
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view bytes) override { out_.write(bytes); }
  // The listing copies the text as it comes; nothing marks its close.
  void quoted_text_end() override {}

 private:
  TextWriter& out_;
};

}  // namespace nuvor
