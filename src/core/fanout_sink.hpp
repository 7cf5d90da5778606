// Hands every event to several sinks in turn, so one compile can feed the
// MIDI file, the piano roll and the bar check together.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "core/event_sink.hpp"

namespace nuvor {

class FanoutSink final : public EventSink {
 public:
  static constexpr std::size_t kMaxSinks = 8;

  // Null entries are skipped; more than kMaxSinks are not kept.
  FanoutSink(std::initializer_list<EventSink*> sinks) {
    for (EventSink* sink : sinks) {
      add(sink);
    }
  }

  // Returns false (and keeps nothing) when kMaxSinks are kept already.
  bool add(EventSink* sink) {
    if (sink == nullptr) return true;
    if (count_ == kMaxSinks) return false;
    sinks_[count_++] = sink;
    return true;
  }

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override {
    for (std::size_t i = 0; i < count_; ++i)
      sinks_[i]->note(note, step, gate, velocity, sharp_names);
  }
  void pause(std::int16_t step, std::int16_t gate) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->pause(step, gate);
  }
  void bar(std::int16_t number, std::int16_t ticks) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->bar(number, ticks);
  }
  void key_signature(std::int16_t count, bool sharps) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->key_signature(count, sharps);
  }
  void time_signature(std::int16_t numerator, std::int16_t denominator) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->time_signature(numerator, denominator);
  }
  void volume(std::int16_t velocity) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->volume(velocity);
  }
  void tempo(std::int16_t tempo) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->tempo(tempo);
  }
  void tuplet_begin(std::int16_t count, std::int16_t span) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->tuplet_begin(count, span);
  }
  void tuplet_end() override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->tuplet_end();
  }
  void quoted_text(std::string_view bytes) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->quoted_text(bytes);
  }
  void quoted_text_end() override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->quoted_text_end();
  }

 private:
  std::array<EventSink*, kMaxSinks> sinks_{};
  std::size_t count_ = 0;
};

}  // namespace nuvor
