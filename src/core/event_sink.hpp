// Everything a compile produces for the listing, in the order it happens.
// The score actions and the scanner talk only to this interface; the listing
// writer is one implementation, the MIDI and piano-roll writers are others.
#pragma once

#include <cstdint>
#include <string_view>

namespace nuvor {

class EventSink {
 public:
  virtual ~EventSink() = default;

  // A sounding tone: its note number, the ticks to the next event, the ticks
  // it sounds, the velocity in force and whether sharp names are in force.
  virtual void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
                    bool sharp_names) = 0;
  // A rest of `step` ticks; tuplets hand on a gate even for rests.
  virtual void pause(std::int16_t step, std::int16_t gate) = 0;
  // The bar line that opens bar `number` and closes a bar of `ticks`.
  virtual void bar(std::int16_t number, std::int16_t ticks) = 0;
  // A key signature of `count` sharps (or flats), as written.
  virtual void key_signature(std::int16_t count, bool sharps) = 0;
  virtual void time_signature(std::int16_t numerator, std::int16_t denominator) = 0;
  virtual void volume(std::int16_t velocity) = 0;
  virtual void tempo(std::int16_t tempo) = 0;
  // A tuplet's tones follow: `count` notes or pauses sharing `span` ticks
  // (their steps add up to it), then tuplet_end. Sinks that only follow
  // time take the tones as they come and ignore the grouping.
  virtual void tuplet_begin(std::int16_t count, std::int16_t span) = 0;
  virtual void tuplet_end() = 0;
  // A piece of quoted text, at the moment the scanner reads it. One text
  // may arrive in several pieces; quoted_text_end marks its close (or the end
  // of the input inside it).
  virtual void quoted_text(std::string_view bytes) = 0;
  virtual void quoted_text_end() = 0;
};

// A sink that hears only some of the events: it overrides those it takes,
// and every other passes by unheard.
class EventListener : public EventSink {
 public:
  void note(std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool) override {}
  void pause(std::int16_t, std::int16_t) override {}
  void bar(std::int16_t, std::int16_t) override {}
  void key_signature(std::int16_t, bool) override {}
  void time_signature(std::int16_t, std::int16_t) override {}
  void volume(std::int16_t) override {}
  void tempo(std::int16_t) override {}
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view) override {}
  void quoted_text_end() override {}
};

}  // namespace nuvor
