// The track decoder: every kind of event a track may hold, its bytes
// handed over in pieces cut anywhere.
#include "audio/midi_track_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvor {
namespace {

class Recorder final : public TrackListener {
 public:
  std::vector<std::string> events;
  void note(std::int64_t tick, int channel, int key, int velocity) override {
    add(tick, "note", channel, key, velocity);
  }
  void program(std::int64_t tick, int channel, int program) override {
    add(tick, "program", channel, program, 0);
  }
  void control(std::int64_t tick, int channel, int number, int value) override {
    add(tick, "control", channel, number, value);
  }
  void tempo(std::int64_t tick, std::uint32_t micros) override {
    add(tick, "tempo", static_cast<int>(micros), 0, 0);
  }
  void end(std::int64_t tick) override { add(tick, "end", 0, 0, 0); }

 private:
  void add(std::int64_t tick, const char* what, int a, int b, int c) {
    events.push_back(std::to_string(tick) + " " + what + " " + std::to_string(a) + " " +
                     std::to_string(b) + " " + std::to_string(c));
  }
};

// A body using running status, a two-byte delta, system exclusive, a text
// event and a tempo change, then bytes after the end that must be ignored.
const std::string kTrack(
    "\x00\xFF\x51\x03\x07\xA1\x20"  // tempo 500000
    "\x00\xC0\x49"                  // program 73
    "\x00\xB0\x07\x50"              // volume 80
    "\x00\x90\x45\x64"              // note on 69
    "\x30\x47\x50"                  // running status, 48 ticks later: note on 71
    "\x00\xF0\x03\x7E\x7F\xF7"      // system exclusive, skipped
    "\x81\x00\x80\x45\x00"          // 128 ticks later: note off 69
    "\x00\xFF\x01\x05hello"         // text, skipped
    "\x00\x99\x24\x7F"              // channel 10
    "\x10\xFF\x51\x03\x09\x27\xC0"  // tempo 600000
    "\x00\x90\x47\x00"              // note on of velocity 0: off
    "\x00\xFF\x2F\x00"              // end of track
    "\x00\x90\x40\x40",             // after the end
    64);

const std::vector<std::string> kEvents = {
    "0 tempo 500000 0 0", "0 program 0 73 0", "0 control 0 7 80",  "0 note 0 69 100",
    "48 note 0 71 80",    "176 note 0 69 0",  "176 note 9 36 127", "192 tempo 600000 0 0",
    "192 note 0 71 0",    "192 end 0 0 0",
};

TEST(MidiTrackDecoder, ReadsEveryEventWhereverTheBytesAreCut) {
  for (std::size_t piece = 1; piece <= kTrack.size(); ++piece) {
    Recorder recorder;
    MidiTrackDecoder decoder(recorder);
    for (std::size_t at = 0; at < kTrack.size(); at += piece) {
      EXPECT_TRUE(decoder.write(kTrack.data() + at, std::min(piece, kTrack.size() - at)));
    }
    EXPECT_TRUE(decoder.ended());
    EXPECT_FALSE(decoder.malformed());
    EXPECT_EQ(recorder.events, kEvents) << "pieces of " << piece;
  }
}

TEST(MidiTrackDecoder, DataWithoutAStatusIsMalformedAndSkipped) {
  Recorder recorder;
  MidiTrackDecoder decoder(recorder);
  const std::string bytes("\x00\x45\x64\x00\xFF\x2F\x00", 7);
  decoder.write(bytes.data(), bytes.size());
  EXPECT_TRUE(decoder.malformed());
}

TEST(MidiTrackDecoder, StopsWhenTheListenerCannotGoOn) {
  Recorder recorder;
  MidiTrackDecoder decoder(recorder);
  decoder.stop();
  EXPECT_FALSE(decoder.write(kTrack.data(), kTrack.size()));
  EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
}  // namespace nuvor
