// A reader of the Standard MIDI Files the writer makes, strict enough to
// catch what a player would stumble on: the header chunk, a track chunk
// whose length is the rest of the file, delta times of at most four bytes,
// channel messages with and without running status, meta and system
// exclusive events that fit their chunk, and an end of track that is the
// track's last event. It also checks what the writer promises: every
// note-off ends a sounding note, nothing sounds at the end, and at one time
// the note-offs come first, then the meta events, then the note-ons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nuvor::fuzzing {

// Returns nullptr when `file` reads as such a file, else what is wrong.
inline const char* midi_file_fault(std::string_view file) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(file[at]); };
  const auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(byte(at)) << 24 |
           static_cast<std::uint32_t>(byte(at + 1)) << 16 |
           static_cast<std::uint32_t>(byte(at + 2)) << 8 | byte(at + 3);
  };
  if (file.size() < 22 || file.substr(0, 4) != "MThd" || be32(4) != 6) return "no header chunk";
  if (byte(8) != 0 || byte(9) != 0 || byte(10) != 0 || byte(11) != 1) return "not format 0";
  if ((byte(12) & 0x80) != 0 || (byte(12) | byte(13)) == 0) return "bad division";
  if (file.substr(14, 4) != "MTrk") return "no track chunk";
  if (be32(18) != file.size() - 22) return "track length differs from the bytes that follow";

  std::size_t at = 22;
  const std::size_t end = file.size();
  std::uint8_t running = 0;
  enum Phase { kOffs, kMetas, kOns } phase = kOffs;
  bool sounding[128] = {};
  bool ended = false;
  const auto varlen = [&](std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (at >= end) return false;
      const std::uint8_t b = byte(at++);
      value = value << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  };
  while (at < end) {
    if (ended) return "events after the end of track";
    std::uint32_t delta;
    if (!varlen(delta)) return "delta time cut off or longer than four bytes";
    if (delta != 0) phase = kOffs;
    if (at >= end) return "event missing after its delta";
    std::uint8_t status = byte(at);
    if (status & 0x80) {
      ++at;
    } else if (running == 0) {
      return "data byte without a running status";
    } else {
      status = running;
    }
    if (status == 0xFF) {
      if (at >= end) return "meta event cut off";
      const std::uint8_t type = byte(at++);
      std::uint32_t length;
      if (!varlen(length) || length > end - at) return "meta event longer than its chunk";
      at += length;
      running = 0;
      if (type == 0x2F) {
        if (length != 0) return "end of track with data";
        ended = true;
      } else if (!(type == 0x01 && length == 0 && delta != 0)) {
        // Empty text events only bridge long silences; they stand alone.
        if (phase == kOns) return "meta event after a note-on of its time";
        phase = kMetas;
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length;
      if (!varlen(length) || length > end - at) return "system exclusive longer than its chunk";
      at += length;
      running = 0;
      continue;
    }
    if (status >= 0xF0) return "system message in a file";
    running = status;
    const int data_bytes = (status & 0xE0) == 0xC0 ? 1 : 2;
    if (end - at < static_cast<std::size_t>(data_bytes)) return "channel message cut off";
    for (int i = 0; i < data_bytes; ++i) {
      if (byte(at + static_cast<std::size_t>(i)) & 0x80) return "data byte with its top bit set";
    }
    const std::uint8_t kind = status & 0xF0;
    const std::uint8_t pitch = byte(at);
    const bool off = kind == 0x80 || (kind == 0x90 && byte(at + 1) == 0);
    at += static_cast<std::size_t>(data_bytes);
    if (off) {
      if (phase != kOffs) return "note-off after a meta event or note-on of its time";
      if (!sounding[pitch]) return "note-off of a note that does not sound";
      sounding[pitch] = false;
    } else if (kind == 0x90) {
      if (sounding[pitch]) return "note-on of a note that already sounds";
      sounding[pitch] = true;
      phase = kOns;
    }
  }
  if (!ended) return "no end of track";
  for (bool s : sounding) {
    if (s) return "a note still sounds at the end";
  }
  return nullptr;
}

}  // namespace nuvor::fuzzing
