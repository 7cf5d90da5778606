// Reads a MIDI track body (the bytes after "MTrk" and its length) as it
// arrives, in pieces of any size, and hands on what a synthesiser plays:
// notes, program and controller changes and tempo changes, each at its absolute time in
// file ticks. Running status, system exclusive and every meta event are
// understood; what a synthesiser needs nothing of is skipped.
//
// Being a ByteSink, the decoder can stand where a MIDI file would be
// written and so hears exactly the events the file holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/byte_io.hpp"

namespace nuvor {

class TrackListener {
 public:
  virtual ~TrackListener() = default;
  // `velocity` 0 is a note-off (as MIDI reads a note-on of velocity 0).
  virtual void note(std::int64_t tick, int channel, int key, int velocity) = 0;
  virtual void program(std::int64_t tick, int channel, int program) = 0;
  // A controller change (volume 7, pan 10, ...).
  virtual void control(std::int64_t tick, int channel, int number, int value) = 0;
  // Microseconds per quarter note from `tick` on.
  virtual void tempo(std::int64_t tick, std::uint32_t micros_per_quarter) = 0;
  // The end-of-track event.
  virtual void end(std::int64_t tick) = 0;
};

class MidiTrackDecoder final : public ByteSink {
 public:
  explicit MidiTrackDecoder(TrackListener& listener) : listener_(listener) {}
  // Returns false once the listener has asked to stop (see stop()).
  bool write(const char* data, std::size_t size) override;
  // Bytes after the end-of-track event are ignored; so is everything after
  // stop(), which a listener calls when it cannot go on (a full disk).
  void stop() { stopped_ = true; }
  bool ended() const { return ended_; }
  // True when some bytes did not read as MIDI (they are skipped).
  bool malformed() const { return malformed_; }

 private:
  enum class State {
    kDelta,     // reading the delta time
    kStatus,    // the first byte of an event
    kData,      // data bytes of a channel message
    kMetaType,  // the type byte after 0xFF
    kLength,    // the length of a meta or system exclusive event
    kMetaData,  // bytes of a meta event
    kSkip,      // bytes of an event nothing needs
  };

  void take(unsigned char byte);
  void channel_message();
  void meta_event();

  TrackListener& listener_;
  State state_ = State::kDelta;
  std::int64_t tick_ = 0;
  std::uint32_t number_ = 0;  // the variable-length number being read
  int number_bytes_ = 0;
  unsigned char status_ = 0;  // running status
  unsigned char data_[2] = {};
  int data_count_ = 0;
  unsigned char meta_type_ = 0;
  std::uint32_t remaining_ = 0;
  // Tempo is the only meta event kept: three bytes.
  std::uint32_t meta_value_ = 0;
  bool ended_ = false;
  bool stopped_ = false;
  bool malformed_ = false;
};

}  // namespace nuvor
