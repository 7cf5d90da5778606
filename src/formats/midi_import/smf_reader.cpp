/*
 * Takes a MIDI file apart in two stages, over bytes that stay the caller's. SmfFile::open checks
 * the header and notes where each track lies without looking at its events; a TrackReader then
 * decodes one track, an event per call of next(), and stops for good at the first damage.
 * check_events runs such readers over the whole file once, and readers made later start again from
 * the first byte of their track.
 */
#include "formats/midi_import/smf_reader.hpp"

namespace nuvor::import {

namespace {

// Each byte is widened before its shift: as a plain int, p[0] << 24 could reach the sign bit.
std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::uint16_t be16(const unsigned char* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
bool is_chunk(const unsigned char* p, const char (&id)[5]) {
  return p[0] == id[0] && p[1] == id[1] && p[2] == id[2] && p[3] == id[3];
}

// Data bytes of a channel message, by the high nibble of its status.
int data_bytes(std::uint8_t status) {
  const int kind = status >> 4;
  return kind == 0xC || kind == 0xD ? 1 : 2;
}

constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;

}  // namespace

// Ends the track as well as keeping the message, so that next() returns false from then on. The
// byte named is where reading stood, which can lie past the start of the fault.
bool TrackReader::fail(const std::string& what) {
  error_ = "track " + std::to_string(number_) + ": " + what + " at byte " + std::to_string(at_) +
           " of the track";
  ended_ = true;
  return false;
}

// Seven bits a byte, highest first, the top bit set on each but the last: 0x81 0x48 gives 1 * 128
// + 72 = 200. Four bytes make at most 28 bits, so value cannot overflow.
bool TrackReader::read_varlen(std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_ >= body_.size()) return fail("a number cut off by the end of the track");
    const unsigned char byte = body_[at_++];
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return true;
  }
  return fail("a number longer than four bytes");
}

// The event is filled in along the way, so it counts only after true. Channel and sysex events
// leave meta_type as it was: test kind first.
bool TrackReader::next(SmfEvent& event) {
  if (ended_ || at_ >= body_.size()) return false;
  std::uint32_t delta = 0;
  if (!read_varlen(delta)) return false;
  time_ += delta;
  event.time = time_;
  event.data = {};
  if (at_ >= body_.size()) return fail("an event cut off by the end of the track");
  std::uint8_t status = body_[at_];
  if (status & 0x80) {
    ++at_;
  } else if (running_ == 0) {
    return fail("a data byte with no status before it (running status)");
  } else {
    // The byte is already the first data byte of a message that repeats the last status, so at_
    // stays on it.
    status = running_;
  }
  if (status == 0xFF || status == 0xF0 || status == 0xF7) {
    running_ = 0;
    if (status == 0xFF) {
      if (at_ >= body_.size()) return fail("a meta event cut off by the end of the track");
      event.meta_type = body_[at_++];
    }
    std::uint32_t size = 0;
    if (!read_varlen(size)) return false;
    // at_ never passes the end of the body, so this subtraction cannot wrap.
    if (size > body_.size() - at_) {
      return fail("an event of " + std::to_string(size) + " bytes where " +
                  std::to_string(body_.size() - at_) + " remain");
    }
    event.kind = status == 0xFF ? SmfEvent::Kind::kMeta : SmfEvent::Kind::kSysex;
    event.status = status;
    event.data = body_.subspan(at_, size);
    at_ += size;
    // The end-of-track event is still handed out; the next call returns false without an error,
    // and bytes after it are not read.
    if (event.kind == SmfEvent::Kind::kMeta && event.meta_type == kMetaEndOfTrack) ended_ = true;
    return true;
  }
  if (status >= 0xF0) return fail("a system message that a file may not hold");
  running_ = status;
  const int count = data_bytes(status);
  if (body_.size() - at_ < static_cast<std::size_t>(count)) {
    return fail("a channel message cut off by the end of the track");
  }
  event.kind = SmfEvent::Kind::kChannel;
  event.status = status;
  event.data1 = body_[at_] & 0x7F;
  event.data2 = count == 2 ? body_[at_ + 1] & 0x7F : 0;
  if ((body_[at_] & 0x80) || (count == 2 && (body_[at_ + 1] & 0x80))) {
    return fail("a status byte where a data byte belongs");
  }
  at_ += static_cast<std::size_t>(count);
  return true;
}

bool SmfFile::fail(const std::string& what) {
  error_ = what;
  return false;
}

bool SmfFile::open(std::span<const unsigned char> bytes) {
  tracks_.clear();
  if (bytes.size() < 14 || !is_chunk(bytes.data(), "MThd")) {
    return fail("not a Standard MIDI File: it does not start with an MThd header of 14 bytes");
  }
  const std::uint32_t header_size = be32(bytes.data() + 4);
  if (header_size < 6) return fail("the MThd header says it holds fewer than 6 bytes");
  if (header_size > bytes.size() - 8) return fail("the MThd header runs past the end of the file");
  format_ = be16(bytes.data() + 8);
  const int declared = be16(bytes.data() + 10);
  const std::uint16_t division = be16(bytes.data() + 12);
  if (format_ == 2) {
    return fail("format 2 (independent patterns) is not read: only formats 0 and 1");
  }
  if (format_ > 2) return fail("format " + std::to_string(format_) + " is no MIDI file format");
  if (division & 0x8000) {
    return fail("the time is counted in SMPTE frames: only ticks per quarter note are read");
  }
  if (division == 0) return fail("the file counts 0 ticks per quarter note");
  ticks_per_quarter_ = division;
  if (declared > kMaxTracks) {
    return fail("the file holds " + std::to_string(declared) + " tracks; at most " +
                std::to_string(kMaxTracks) + " are read");
  }
  if (format_ == 0 && declared != 1) {
    return fail("a format 0 file holds one track, not " + std::to_string(declared));
  }
  std::size_t at = 8 + header_size;
  // Only MTrk chunks count towards the declared number. The size check in each turn keeps at
  // within the file, so that bytes.size() - at cannot wrap.
  while (static_cast<int>(tracks_.size()) < declared) {
    if (bytes.size() - at < 8) {
      return fail("the file ends after " + std::to_string(tracks_.size()) + " of its " +
                  std::to_string(declared) + " tracks");
    }
    const std::uint32_t size = be32(bytes.data() + at + 4);
    if (size > bytes.size() - at - 8) {
      return fail("a chunk of " + std::to_string(size) + " bytes at byte " + std::to_string(at) +
                  " runs past the end of the file");
    }
    // Chunks of other kinds are skipped, as the format asks.
    if (is_chunk(bytes.data() + at, "MTrk")) tracks_.push_back(bytes.subspan(at + 8, size));
    at += 8 + size;
  }
  return true;
}

bool SmfFile::check_events() {
  for (int i = 0; i < track_count(); ++i) {
    TrackReader reader = track(i);
    SmfEvent event;
    while (reader.next(event)) {
      if (event.kind != SmfEvent::Kind::kMeta || event.meta_type != kMetaTempo) continue;
      if (event.data.size() != 3) {
        return fail("track " + std::to_string(i + 1) + ": a tempo event of " +
                    std::to_string(event.data.size()) + " bytes (it holds 3)");
      }
      // A tempo is divided by when it is turned into beats a minute, so 0 is refused here.
      if (event.data[0] == 0 && event.data[1] == 0 && event.data[2] == 0) {
        return fail("track " + std::to_string(i + 1) +
                    ": a tempo of 0 microseconds a quarter note");
      }
    }
    // next() returns false for a normal end and for damage alike; only the message tells them
    // apart.
    if (!reader.error().empty()) return fail(reader.error());
  }
  return true;
}

}  // namespace nuvor::import
