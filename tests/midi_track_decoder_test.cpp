// The track decoder: every kind of event a track may hold, its bytes
// handed over in pieces cut anywhere; and the file player, which merges
// the tracks of a whole file.
#include "formats/sound/midi_track_decoder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/sound/midi_file_player.hpp"
#include "support/run_process.hpp"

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

// A file of three tracks (tempo, then two parts whose events interleave),
// with a chunk of another kind between them that is skipped.
TEST(MidiFilePlayer, MergesTheTracksInTimeOrder) {
  const std::string head("MThd\0\0\0\6\0\1\0\3\0\x30", 14);
  const std::string tempo(
      "\0\xFF\x51\x03\x07\xA1\x20"    // 0: tempo 500000
      "\x60\xFF\x51\x03\x09\x27\xC0"  // 96: tempo 600000
      "\x60\xFF\x2F\0",               // 192: end
      18);
  const std::string first(
      "\0\x90\x3C\x40"  // 0: note on 60
      "\x60\x80\x3C\0"  // 96: note off 60
      "\0\xFF\x2F\0",   // 96: end
      12);
  const std::string second(
      "\x30\xB1\x07\x50"    // 48: volume 80 on channel 2
      "\x30\x91\x40\x40"    // 96: note on 64
      "\x81\x00\x81\x40\0"  // 224: note off 64
      "\0\xFF\x2F\0",       // 224: end
      17);
  auto chunk = [](const char* type, const std::string& body) {
    std::string bytes(type);
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(body.size() >> shift);
    return bytes + body;
  };
  testing::TempDir dir("midi-file-player");
  const auto file = dir.write("three.mid", head + chunk("MTrk", tempo) + chunk("XYZW", "skip") +
                                               chunk("MTrk", first) + chunk("MTrk", second));
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  Recorder recorder;
  EXPECT_EQ(play_midi_file(fd, recorder), "");
  ::close(fd);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"0 tempo 500000 0 0", "0 note 0 60 64", "48 control 1 7 80",
                                      "96 tempo 600000 0 0", "96 note 0 60 0", "96 note 1 64 64",
                                      "224 note 1 64 0", "224 end 0 0 0"}));
}

TEST(MidiFilePlayer, SaysWhatIsNotAMidiFile) {
  testing::TempDir dir("midi-file-player");
  const auto file = dir.write("song.txt", "C D E F G\n");
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  Recorder recorder;
  EXPECT_EQ(play_midi_file(fd, recorder), "not a MIDI file");
  ::close(fd);
  EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
}  // namespace nuvor
