/*
 * Merges the tracks of a MIDI file into one stream of events in time order. Each track has a
 * cursor that decodes just far enough to hold one event; the player repeatedly hands on the
 * earliest held event and advances that cursor. The cursors share one descriptor but read at their
 * own offsets. The tracks' own end events are held back, so that the listener hears a single end.
 */
#include "formats/sound/midi_file_player.hpp"

#include <unistd.h>

#include <array>
#include <memory>
#include <vector>

namespace nuvor {

namespace {

constexpr std::size_t kCursorBytes = 4096;
// Bounds the cursors' read buffers: 256 tracks of 4096 bytes take 1 MiB.
constexpr std::uint16_t kMostTracks = 256;

// Most significant byte first: 0x01 0xE0 gives 480. At most four bytes fit the result.
std::uint32_t big_endian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// pread leaves the descriptor's position alone, which lets all cursors share it. It may return
// fewer bytes than asked, hence the loop; reaching the end of the file early counts as failure.
bool read_at(int fd, off_t at, unsigned char* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, into + got, size - got, at + static_cast<off_t>(got));
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// One event held back until the merge takes it.
struct HeldEvent {
  enum class Kind { kNone, kNote, kProgram, kControl, kTempo, kEnd } kind = Kind::kNone;
  std::int64_t tick = 0;
  int channel = 0;
  // What a and b hold depends on kind: key and velocity, controller number and value, or the
  // program in a alone.
  int a = 0;
  int b = 0;
  std::uint32_t micros = 0;
};

// A track's bytes, decoded one event at a time.
class TrackCursor final : private TrackListener {
 public:
  TrackCursor(int fd, off_t start, std::uint32_t length)
      : fd_(fd), next_(start), left_(length), decoder_(*this) {}

  // Decodes up to the next event; false when the track has none left.
  bool advance() {
    held_.kind = HeldEvent::Kind::kNone;
    // The end-of-track event is itself returned as held; the next call finds the decoder ended and
    // gives false.
    while (held_.kind == HeldEvent::Kind::kNone && !decoder_.ended()) {
      if (pos_ == len_ && !refill()) return false;
      while (pos_ < len_ && held_.kind == HeldEvent::Kind::kNone) {
        // One byte at a time, because a longer write could complete several events and held_ has
        // room for one. pos_ stays just past the event, where the next call resumes.
        decoder_.write(reinterpret_cast<const char*>(&buffer_[pos_]), 1);
        ++pos_;
      }
    }
    return held_.kind != HeldEvent::Kind::kNone;
  }
  const HeldEvent& held() const { return held_; }
  bool failed() const { return failed_; }

 private:
  bool refill() {
    if (left_ == 0) return false;
    // Never reads past the track's chunk: 10000 bytes come as 4096, 4096 and 1808.
    const std::size_t size = left_ < kCursorBytes ? left_ : kCursorBytes;
    if (!read_at(fd_, next_, buffer_.data(), size)) {
      // advance() gives false both for a finished track and for a failed read; this flag tells
      // them apart.
      failed_ = true;
      return false;
    }
    next_ += static_cast<off_t>(size);
    left_ -= static_cast<std::uint32_t>(size);
    pos_ = 0;
    len_ = size;
    return true;
  }
  void note(std::int64_t tick, int channel, int key, int velocity) override {
    held_ = {HeldEvent::Kind::kNote, tick, channel, key, velocity, 0};
  }
  void program(std::int64_t tick, int channel, int program) override {
    held_ = {HeldEvent::Kind::kProgram, tick, channel, program, 0, 0};
  }
  void control(std::int64_t tick, int channel, int number, int value) override {
    held_ = {HeldEvent::Kind::kControl, tick, channel, number, value, 0};
  }
  void tempo(std::int64_t tick, std::uint32_t micros) override {
    held_ = {HeldEvent::Kind::kTempo, tick, 0, 0, 0, micros};
  }
  void end(std::int64_t tick) override { held_ = {HeldEvent::Kind::kEnd, tick, 0, 0, 0, 0}; }

  int fd_;
  off_t next_;
  std::uint32_t left_;
  MidiTrackDecoder decoder_;
  std::array<unsigned char, kCursorBytes> buffer_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  HeldEvent held_;
  bool failed_ = false;
};

void hand_on(const HeldEvent& event, TrackListener& listener) {
  switch (event.kind) {
    case HeldEvent::Kind::kNote:
      listener.note(event.tick, event.channel, event.a, event.b);
      break;
    case HeldEvent::Kind::kProgram:
      listener.program(event.tick, event.channel, event.a);
      break;
    case HeldEvent::Kind::kControl:
      listener.control(event.tick, event.channel, event.a, event.b);
      break;
    case HeldEvent::Kind::kTempo:
      listener.tempo(event.tick, event.micros);
      break;
    case HeldEvent::Kind::kNone:
    // A track's end is not the piece's end, so play_midi_file() sends that itself after the merge.
    case HeldEvent::Kind::kEnd:
      break;
  }
}

}  // namespace

std::string read_midi_shape(int fd, MidiFileShape& shape) {
  unsigned char head[14];
  // The number is "MThd" in ASCII. The header's length may exceed 6, so only a shorter one is
  // refused.
  if (!read_at(fd, 0, head, sizeof head) || big_endian(head, 4) != 0x4D546864 ||
      big_endian(head + 4, 4) < 6) {
    return "not a MIDI file";
  }
  const std::uint32_t division = big_endian(head + 12, 2);
  // A set top bit means time in frames per second, and 0 would leave a quarter note without ticks.
  if ((division & 0x8000) != 0 || division == 0) return "a MIDI file timed in frames per second";
  shape.ticks_per_quarter = static_cast<std::uint16_t>(division);
  shape.tracks = static_cast<std::uint16_t>(big_endian(head + 10, 2));
  if (shape.tracks > kMostTracks) return "a MIDI file of more tracks than can be played";
  return {};
}

std::string play_midi_file(int fd, TrackListener& listener, bool (*keep_going)(void*),
                           void* context) {
  MidiFileShape shape;
  if (std::string problem = read_midi_shape(fd, shape); !problem.empty()) return problem;
  unsigned char chunk[8];
  if (!read_at(fd, 0, chunk, sizeof chunk)) return "can't read the MIDI file";
  // Uses the length the file states, so a longer header is passed over too; the usual 6 gives
  // offset 14.
  off_t at = 8 + static_cast<off_t>(big_endian(chunk + 4, 4));  // past the header chunk
  std::vector<std::unique_ptr<TrackCursor>> cursors;
  // A file that holds fewer tracks than it announces ends the loop at the failed read, and the
  // tracks found are played.
  while (cursors.size() < shape.tracks && read_at(fd, at, chunk, sizeof chunk)) {
    const std::uint32_t length = big_endian(chunk + 4, 4);
    if (big_endian(chunk, 4) == 0x4D54726B) {  // "MTrk"; other chunks are skipped
      cursors.push_back(std::make_unique<TrackCursor>(fd, at + 8, length));
    }
    at += 8 + static_cast<off_t>(length);
  }
  std::vector<TrackCursor*> live;
  for (auto& cursor : cursors) {
    // From here on every cursor in live holds an event; one with nothing to give is left out.
    if (cursor->advance()) live.push_back(cursor.get());
  }
  std::int64_t end = 0;
  while (!live.empty() && (keep_going == nullptr || keep_going(context))) {
    std::size_t first = 0;
    for (std::size_t i = 1; i < live.size(); ++i) {
      // The strict comparison lets the earlier track win at equal ticks. This relies on live
      // staying in track order, which erase() below preserves.
      if (live[i]->held().tick < live[first]->held().tick) first = i;
    }
    const HeldEvent& event = live[first]->held();
    if (event.kind == HeldEvent::Kind::kEnd && event.tick > end) end = event.tick;
    // Must come before advance(), which overwrites the event this reference points to.
    hand_on(event, listener);
    if (!live[first]->advance()) live.erase(live.begin() + static_cast<std::ptrdiff_t>(first));
  }
  // A cursor that fails leaves the merge like a finished one, so the other tracks play on and the
  // error is reported only here, without an end().
  for (auto& cursor : cursors) {
    if (cursor->failed()) return "can't read the MIDI file";
  }
  listener.end(end);
  return {};
}

}  // namespace nuvor
