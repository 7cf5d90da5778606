// A Standard MIDI File read from memory: the header, the track chunks and,
// track by track, their events with absolute times. Only formats 0 and 1
// with ticks per quarter note are read; everything the file says is checked
// against its own lengths before it is believed, so a damaged file gives a
// message, never a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nuvor::import {

// More tracks than this are refused: each may become a part of the piece.
inline constexpr int kMaxTracks = 1024;

struct SmfEvent {
  enum class Kind : std::uint8_t { kChannel, kMeta, kSysex };
  std::uint64_t time = 0;  // ticks from the start of the track
  Kind kind = Kind::kChannel;
  std::uint8_t status = 0;  // channel messages: the status byte with its channel
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::uint8_t meta_type = 0;           // meta events
  std::span<const unsigned char> data;  // meta and sysex events: their bytes
};

class TrackReader {
 public:
  TrackReader() = default;
  TrackReader(std::span<const unsigned char> body, int number) : body_(body), number_(number) {}
  // The next event; false at the end of the track (after end-of-track or
  // its last byte) or when the track is damaged (error() then says how).
  bool next(SmfEvent& event);
  const std::string& error() const { return error_; }
  int number() const { return number_; }

 private:
  bool fail(const std::string& what);
  bool read_varlen(std::uint32_t& value);

  std::span<const unsigned char> body_;
  std::size_t at_ = 0;
  std::uint64_t time_ = 0;
  std::uint8_t running_ = 0;
  bool ended_ = false;
  int number_ = 0;
  std::string error_;
};

class SmfFile {
 public:
  // Reads the header and finds the track chunks of `bytes`, which the
  // caller keeps alive. False, with error() set, when the file is not one
  // this program reads.
  bool open(std::span<const unsigned char> bytes);
  const std::string& error() const { return error_; }
  int format() const { return format_; }
  int ticks_per_quarter() const { return ticks_per_quarter_; }
  int track_count() const { return static_cast<int>(tracks_.size()); }
  TrackReader track(int index) const {
    return TrackReader(tracks_[static_cast<std::size_t>(index)], index + 1);
  }
  // Reads every event of every track once: false, with error() set, at the
  // first damaged event or a tempo of 0.
  bool check_events();

 private:
  bool fail(const std::string& what);

  std::vector<std::span<const unsigned char>> tracks_;
  int format_ = 0;
  int ticks_per_quarter_ = 0;
  std::string error_;
};

}  // namespace nuvor::import
