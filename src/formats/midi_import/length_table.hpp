// The lengths the notation can write at a given whole note: for each count
// of ticks, the plainest length number with dots that gives exactly that
// many (a quarter before a dotted quarter before a triplet value before
// anything else), as a source writes them after a letter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nuvor::import {

class LengthTable {
 public:
  // The longest written length: a triple-dotted whole note is 15/8 of a
  // whole; the compile keeps lengths in 10 bits.
  static constexpr int kMaxTicks = 1023;

  explicit LengthTable(int whole_ticks);

  // True when `ticks` can be written as one length.
  bool writable(int ticks) const {
    return ticks > 0 && ticks <= kMaxTicks && entries_[ticks].number;
  }
  // A plain power-of-two value, dotted or not: what a reader expects to see.
  bool plain(int ticks) const { return writable(ticks) && entries_[ticks].tier <= 1; }
  // A plain value or a triplet value ("12": an eighth of a triplet).
  bool readable(int ticks) const { return writable(ticks) && entries_[ticks].tier <= 2; }
  // "4", "8.", "12": the text of a writable length.
  std::string_view text(int ticks) const;
  // The longest writable length of at most `ticks` (0 when none), plain
  // ones only when `plain_only`.
  enum class Kind { kPlain, kReadable, kAny };
  int longest_within(int ticks, Kind kind) const;
  int whole() const { return whole_; }

 private:
  struct Entry {
    std::uint16_t number = 0;  // the length number; 0: not writable
    std::uint8_t dots = 0;
    std::uint8_t tier = 0;
    char text[16] = {};
  };
  int whole_;
  std::array<Entry, kMaxTicks + 1> entries_{};
};

// Ticks of a length number with dots at `whole_ticks`, as the compile
// reckons them: one product and one truncating division.
int length_ticks(int whole_ticks, int number, int dots);

}  // namespace nuvor::import
