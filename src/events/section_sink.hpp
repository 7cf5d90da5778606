// A section of the piece, bar `from` to bar `to`: passes on only the events
// of those bars. Bars are numbered as the bar lines number them (bar 1
// starts the piece, each bar line opens the next). The section opens with
// the settings in force where it starts, the last tempo, key signature, time
// signature and volume written before it (each with the place it was written
// at), so that a MIDI file of the section plays as that part of the whole
// does; then come its events. A bar line belongs to the bar it closes: the
// one before bar `from` stays out, the one that closes bar `to` ends the
// section.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/event_sink.hpp"
#include "io/source_place.hpp"

namespace nuvor {

class SectionSink final : public EventSink {
 public:
  // `from` 1 or more, `to` 0 for the end of the piece. `place` is the
  // compile's event_place, or nullptr when places are not kept.
  SectionSink(EventSink& to_sink, std::int64_t from, std::int64_t to, EventPlace* place)
      : out_(to_sink), from_(from < 1 ? 1 : from), to_(to), place_(place), inside_(from_ == 1) {}

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override {
    if (inside_) out_.note(note, step, gate, velocity, sharp_names);
  }
  void pause(std::int16_t step, std::int16_t gate) override {
    if (inside_) out_.pause(step, gate);
  }
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t velocity) override;
  void tempo(std::int16_t tempo) override;
  void tuplet_begin(std::int16_t count, std::int16_t span) override {
    if (inside_) out_.tuplet_begin(count, span);
  }
  void tuplet_end() override {
    if (inside_) out_.tuplet_end();
  }
  void quoted_text(std::string_view bytes) override {
    if (inside_) out_.quoted_text(bytes);
  }
  void quoted_text_end() override {
    if (inside_) out_.quoted_text_end();
  }

  // Whether the section's first bar was reached.
  bool reached() const { return reached_ || from_ == 1; }
  // The bars the piece has begun so far (bar 1 and one more at each bar
  // line), for saying how far a section asked for lies past its end.
  std::int64_t bars_begun() const { return bar_; }

 private:
  // A setting kept while the section has not begun.
  struct Kept {
    bool set = false;
    std::int16_t a = 0;
    std::int16_t b = 0;
    EventPlace at;
  };
  void keep(Kept& kept, std::int16_t a, std::int16_t b);
  // Hands on a kept setting with its place.
  bool replay(const Kept& kept);

  EventSink& out_;
  std::int64_t from_;
  std::int64_t to_;
  EventPlace* place_;
  bool inside_;
  bool reached_ = false;
  bool ended_ = false;
  std::int64_t bar_ = 1;  // the bar the events now belong to
  Kept tempo_, key_, time_, volume_;
};

}  // namespace nuvor
