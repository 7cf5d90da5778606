// The bytes of the MusicXML file: a fixed output buffer in front of the
// sink, and a second fixed buffer that holds back the bar being written.
//
// A bar is held until it ends because its start tag and the first bar's
// attributes depend on what the bar turns out to hold (a pickup is marked
// implicit, the clef follows the notes). A bar too large for the buffer
// (only a hostile piece: a thousand notes or more in one bar) is spilled:
// its start is written with what is known so far and the rest of the bar
// streams through.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/byte_io.hpp"

namespace nuvor::musicxml {

// Writes the start of a held bar (its start tag and anything that goes
// before what was held) when the bar is let go.
class BarHead {
 public:
  virtual void write_bar_head() = 0;

 protected:
  ~BarHead() = default;
};

class XmlOutput {
 public:
  static constexpr std::size_t kHeldCapacity = 64 * 1024;

  explicit XmlOutput(ByteSink& sink) : sink_(sink) {}
  XmlOutput(const XmlOutput&) = delete;
  XmlOutput& operator=(const XmlOutput&) = delete;

  // Markup and numbers, into the held bar while one is held.
  void write(std::string_view text);
  void write_int(std::int64_t value);
  // A number of hundredths as a decimal with two places ("71.11").
  void write_hundredths(std::int64_t hundredths);
  // Text content: markup characters escaped; bytes that are not UTF-8 read
  // as Latin-1; control characters that XML forbids become blanks. Returns
  // how many bytes at the end were left out because they may begin a UTF-8
  // sequence that `more_follows` (the caller passes them again).
  std::size_t write_text(std::string_view bytes, bool more_follows);

  // Starts holding back: what is written goes into the held bar until
  // release(), or until it outgrows the buffer, which releases it early.
  void hold(BarHead& head);
  bool holding() const { return head_ != nullptr; }
  // Has the head write its start, then writes what was held; from then on
  // everything goes straight to the file. Does nothing when nothing is held.
  void release();

  // Where the next byte goes in the held bar, so that it can be patched
  // later, or kNoPlace when no bar is held; and a count that changes with
  // every bar held or let go, which tells whether a place is still held.
  static constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);
  std::size_t held_place() const { return head_ != nullptr ? held_len_ : kNoPlace; }
  std::uint64_t holds() const { return holds_; }
  // Overwrites held bytes from `place` on (which must still be held).
  void patch(std::size_t place, std::string_view text);

  // Hands everything to the sink; false when a write failed.
  bool flush();

 private:
  void put_out(std::string_view text);

  ByteSink& sink_;
  BarHead* head_ = nullptr;
  std::uint64_t holds_ = 0;
  bool failed_ = false;
  std::size_t held_len_ = 0;
  std::size_t out_len_ = 0;
  std::array<char, kHeldCapacity> held_{};
  std::array<char, 64 * 1024> out_{};
};

}  // namespace nuvor::musicxml
