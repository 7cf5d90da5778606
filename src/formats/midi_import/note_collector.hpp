// Pairs a lane's note-ons with their note-offs and hands the notes on in
// the order of their onsets. A note is held only until every note that
// started before it has ended, and none is held longer than kLongest ticks
// (it is ended there), so at most a bar or two of notes wait at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace nuvor::import {

struct Note {
  std::int64_t onset = 0;  // in the lane's time (source ticks, not yet quantised)
  std::int64_t end = 0;
  std::uint8_t pitch = 0;
  std::uint8_t velocity = 0;
};

class NoteReceiver {
 public:
  virtual ~NoteReceiver() = default;
  virtual void note(const Note& note) = 0;
};

class NoteCollector {
 public:
  NoteCollector(NoteReceiver& out, std::int64_t longest) : out_(out), longest_(longest) {}
  // Events in time order. A note-on of a pitch that still sounds ends it.
  void note_on(std::int64_t time, int pitch, int velocity);
  void note_off(std::int64_t time, int pitch);
  // Ends what still sounds at `time` and hands everything on.
  void finish(std::int64_t time);
  // Notes that were cut at kLongest.
  std::int64_t cut_notes() const { return cut_; }

 private:
  struct Sounding {
    std::int64_t onset = 0;
    std::uint8_t velocity = 0;
    bool on = false;
  };
  void end_note(int pitch, std::int64_t time);
  void release(std::int64_t now);

  NoteReceiver& out_;
  std::int64_t longest_;
  std::array<Sounding, 128> sounding_{};
  int sounding_count_ = 0;
  std::vector<Note> ended_;  // in onset order (ties: by pitch)
  std::int64_t cut_ = 0;
};

}  // namespace nuvor::import
