// The audio renderer, fed by the MIDI writer and heard through libsndfile:
// pitch, timing, level and length measured on the sound itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <string>

#include "formats/midi/midi_writer.hpp"
#include "formats/sound/audio_output.hpp"
#include "support/run_process.hpp"
#include "support/sound_measure.hpp"

namespace nuvor {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::read_sound;
using testing::Sound;
using testing::TempDir;

// The small SoundFont the set-up installs: quick to load.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kA4 = 69;
constexpr int kA5 = 81;
// An instrument whose sound starts at full strength: the timing tests
// measure the renderer, not the attack of a recorded sample (the small
// SoundFont's piano A4 only starts 8 ms into its sample).
constexpr int kSquareLead = 81;
constexpr int kFlute = 74;

struct Rendered {
  Sound sound;
  RenderReport report;
};

// Plays what `script` sends to a MIDI writer whose track goes to the
// renderer, and reads the WAV file back.
Rendered render(std::int16_t whole_ticks, const std::function<void(EventSink&)>& script,
                AudioChoices choices = {}, double read_from_seconds = 0) {
  if (choices.soundfont == nullptr) choices.soundfont = kSoundFont;
  std::string problem;
  const MidiTiming timing = midi_timing(whole_ticks);
  auto audio = AudioOutput::prepare(choices, timing.ticks_per_quarter, problem);
  EXPECT_TRUE(audio) << problem;
  if (!audio) return {};
  TempDir dir("nuvor-audio");
  const auto file = dir / "piece.wav";
  EXPECT_EQ(audio->open_path(file.string(), AudioEncoding::kWav), "");
  Rendered rendered;
  {
    NullSink quiet_sink;
    TextWriter quiet(quiet_sink);
    MidiTrackWriter writer(audio->track(), quiet, whole_ticks);
    script(writer);
    EXPECT_TRUE(writer.finish());
  }
  rendered.report = audio->finish();
  EXPECT_TRUE(rendered.report.written);
  rendered.sound = read_sound(file, read_from_seconds);
  EXPECT_TRUE(rendered.sound.opened);
  return rendered;
}

// At 192 ticks per whole note and the default tempo of 120 a whole note
// lasts 2 s.
constexpr std::int16_t kWhole = 192;

struct PitchCase {
  int program;  // General MIDI
  int note;
  double frequency;
};

class HeldNote : public ::testing::TestWithParam<PitchCase> {};

TEST_P(HeldNote, StrongestFrequencyIsTheNotes) {
  const PitchCase& c = GetParam();
  AudioChoices choices;
  choices.rate = 22050;
  choices.program = c.program;
  const Rendered r = render(
      kWhole, [&](EventSink& s) { s.note(c.note, kWhole, kWhole, 100, false); }, choices);
  const double heard = testing::strongest_frequency(r.sound, 0.3, 0.8, 100, 2000);
  EXPECT_NEAR(heard, c.frequency, c.frequency * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Audio, HeldNote,
                         ::testing::Values(PitchCase{1, kA4, 440.0}, PitchCase{1, kA5, 880.0},
                                           PitchCase{kFlute, kA4, 440.0},
                                           PitchCase{kFlute, kA5, 880.0}));

// Four eighth notes (0.25 s), each followed by a rest of a dotted half (1.5 s).
TEST(Audio, ShortNotesRiseAtTheirStartsAndFallSilentInTheRests) {
  AudioChoices choices;
  choices.program = kSquareLead;
  const Rendered r = render(
      kWhole,
      [](EventSink& s) {
        for (int i = 0; i < 4; ++i) {
          s.note(static_cast<std::int16_t>(kA4 + 2 * i), kWhole / 8, kWhole / 8, 100, false);
          s.pause(kWhole * 3 / 4, 0);
        }
      },
      choices);
  const float loudest = testing::peak(r.sound, 0, 7);
  ASSERT_GT(loudest, 0.05f);
  for (int i = 0; i < 4; ++i) {
    const double start = 1.75 * i;
    const double note_peak = testing::peak(r.sound, start, start + 0.25);
    // Silent just before the note, then up to a tenth of its peak at once.
    EXPECT_LT(testing::peak(r.sound, start - 0.1, start - 0.001), loudest * 0.01) << "note " << i;
    const double rise = testing::first_reaching(r.sound, start - 0.05, note_peak * 0.1f);
    EXPECT_NEAR(rise, start, 0.005) << "note " << i;
    // The last half second of the rest is near silence.
    EXPECT_LT(testing::level(r.sound, start + 1.25, start + 1.75), loudest * 0.01) << "note " << i;
  }
}

TEST(Audio, LouderVelocityGivesAHigherLevel) {
  double levels[2];
  const std::int16_t velocities[2] = {40, 110};
  for (int i = 0; i < 2; ++i) {
    AudioChoices choices;
    choices.rate = 16000;
    const Rendered r = render(
        kWhole, [&](EventSink& s) { s.note(kA4, kWhole / 2, kWhole / 2, velocities[i], false); },
        choices);
    levels[i] = testing::level(r.sound, 0, 1);
  }
  EXPECT_GT(levels[1], levels[0] * 1.5);
}

// The piece's end in seconds from the listing's own ticks and tempos; the
// sound lasts that long plus the synthesiser's tail, 3 s at most.
struct LengthCase {
  const char* name;
  std::int16_t whole_ticks;
  std::function<void(EventSink&)> script;
  double end_seconds;
  bool silent_at_the_end;  // a closing rest outlasts the last note's sound
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.name;
}

class PieceLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PieceLength, IsTheEndPlusTheTail) {
  const LengthCase& c = GetParam();
  AudioChoices choices;
  choices.rate = 8000;
  const Rendered r = render(c.whole_ticks, c.script, choices);
  const std::int64_t end = std::llround(c.end_seconds * choices.rate);
  if (c.silent_at_the_end) {
    EXPECT_EQ(r.sound.length, end);
  } else {
    EXPECT_GT(r.sound.length, end);
    EXPECT_LE(r.sound.length, end + kMaxTailSeconds * choices.rate);
  }
  EXPECT_EQ(r.report.frames, r.sound.length);
}

const LengthCase kLengths[] = {
    // T100: a quarter is 0.6 s; T150: 0.4 s; T80: 0.75 s.
    {"tempo_changes", kWhole,
     [](EventSink& s) {
       s.tempo(100);
       s.note(kA4, 48, 48, 90, false);
       s.tempo(150);
       s.note(kA4, 96, 48, 90, false);
       s.tempo(80);
       s.note(kA4, 48, 48, 90, false);
     },
     0.6 + 0.8 + 0.75, false},
    {"tempo_changes_then_a_long_rest", kWhole,
     [](EventSink& s) {
       s.tempo(100);
       s.note(kA4, 48, 24, 90, false);
       s.tempo(150);
       s.pause(kWhole * 4, 0);
     },
     0.6 + 6.4, true},
    // One whole note at 120 lasts 2 s whatever the ticks per whole note.
    {"dev_96", 96, [](EventSink& s) { s.note(kA4, 96 + 24, 96, 90, false); }, 2.5, false},
    {"dev_97", 97, [](EventSink& s) { s.note(kA4, 97 * 3, 97, 90, false); }, 6.0, true},
    {"dev_384", 384, [](EventSink& s) { s.note(kA4, 384 + 7, 384, 90, false); }, 2.0 + 7.0 / 192,
     false},
};

INSTANTIATE_TEST_SUITE_P(Audio, PieceLength, ::testing::ValuesIn(kLengths));

// Ten minutes and more of changing tempos and steps that fall between
// samples (97 ticks per whole note), then one loud note: it starts where
// the ticks and tempos put it, to 2 ms.
TEST(Audio, LastNoteOfALongPieceDoesNotDrift) {
  const std::int16_t whole = 97;
  const std::int16_t tempos[3] = {90, 97, 131};
  double seconds = 0;
  AudioChoices choices;
  choices.program = kSquareLead;
  const Rendered r = render(
      whole,
      [&](EventSink& s) {
        int i = 0;
        while (seconds < 600) {
          const std::int16_t tempo = tempos[i++ % 3];
          s.tempo(tempo);
          s.pause(7, 0);
          seconds += 7.0 / (whole / 4.0) * 60.0 / tempo;
        }
        s.note(kA4, whole, whole, 120, false);
      },
      choices, 595);
  const float note_peak = testing::peak(r.sound, seconds, seconds + 1);
  ASSERT_GT(note_peak, 0.05f);
  const double start = testing::first_reaching(r.sound, seconds - 1, note_peak * 0.1f);
  EXPECT_NEAR(start, seconds, 0.002);
}

TEST(Audio, ReportGivesLengthRateAndPeak) {
  RenderReport report;
  report.frames = 44100 * 5 / 2;
  report.peak = 0.5f;
  EXPECT_EQ(audio_report_text(report, 44100), "2.5 s of sound at 44100 Hz, peak -6.0 dBFS");
  report.limited = 3;
  report.peak = 0.989f;
  EXPECT_EQ(audio_report_text(report, 44100),
            "2.5 s of sound at 44100 Hz, peak -0.1 dBFS, limited in 3 frames");
}

TEST(Audio, DefaultGainGivesAHealthyLevel) {
  const Rendered single =
      render(kWhole, [](EventSink& s) { s.note(60, kWhole, kWhole, 100, false); });
  EXPECT_GT(single.report.peak, 0.1f);  // above -20 dBFS
  EXPECT_LT(single.report.peak, 0.5f);  // room left for chords
  EXPECT_EQ(single.report.limited, 0);
}

// Far too much gain on a loud chord: the limiter holds every sample under
// full scale, and no sample wraps round to the other side.
TEST(Audio, TooMuchGainIsLimitedNeverWrapped) {
  AudioChoices choices;
  choices.gain = 10;
  const Rendered chord = render(
      kWhole,
      [](EventSink& s) {
        for (int note : {36, 48, 55, 60, 64, 67}) {
          s.note(static_cast<std::int16_t>(note), 0, kWhole, 127, false);
        }
        s.pause(kWhole, 0);
      },
      choices);
  EXPECT_GT(chord.report.limited, 0);
  EXPECT_LE(testing::peak(chord.sound, 0, 3), 0.99f);
  EXPECT_GT(testing::peak(chord.sound, 0, 3), 0.9f);
  float largest_jump = 0;
  for (std::size_t i = 1; i < chord.sound.mono.size(); ++i) {
    largest_jump = std::max(largest_jump, std::fabs(chord.sound.mono[i] - chord.sound.mono[i - 1]));
  }
  EXPECT_LT(largest_jump, 1.0f);
}

TEST(AudioOutput, MissingOrBrokenSoundFontIsNamed) {
  TempDir dir("nuvor-audio-sf");
  const auto broken = dir.write("broken.sf2", "RIFF but not a SoundFont");
  // The head of a SoundFont and nothing after it.
  const auto cut_short = dir.write("cut.sf2", std::string("RIFF\x04\0\0\0sfbkLIST", 16));
  struct Wrong {
    std::string soundfont;
    std::string problem;
  };
  const Wrong cases[] = {
      {(dir / "missing.sf2").string(), "can't read the SoundFont " +
                                           (dir / "missing.sf2").string() +
                                           ": No such file or directory"},
      {broken.string(), broken.string() + " is not a SoundFont"},
      {cut_short.string(), "can't load the SoundFont " + cut_short.string()},
      {dir.path().string(),
       "can't read the SoundFont " + dir.path().string() + ": it is not a regular file"},
  };
  for (const Wrong& c : cases) {
    AudioChoices choices;
    choices.soundfont = c.soundfont.c_str();
    std::string problem;
    EXPECT_EQ(AudioOutput::prepare(choices, 48, problem), nullptr);
    EXPECT_EQ(problem, c.problem);
  }
}

// Every format, read back by sox, which must find the rate, the two
// channels and the length we wrote.
TEST(AudioOutput, SoxReadsEveryFormat) {
  TempDir dir("nuvor-audio-formats");
  const struct {
    const char* name;
    AudioEncoding encoding;
  } kFiles[] = {{"piece.wav", AudioEncoding::kWav},
                {"piece.flac", AudioEncoding::kFlac},
                {"piece.ogg", AudioEncoding::kOggVorbis}};
  for (const auto& [name, encoding] : kFiles) {
    AudioChoices choices;
    choices.soundfont = kSoundFont;
    choices.rate = 22050;
    std::string problem;
    auto audio = AudioOutput::prepare(choices, 48, problem);
    ASSERT_TRUE(audio) << problem;
    // On a descriptor open for writing only, as the command opens its outputs.
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(audio->open_fd(fd, encoding), "");
    {
      NullSink quiet_sink;
      TextWriter quiet(quiet_sink);
      MidiTrackWriter writer(audio->track(), quiet, kWhole);
      writer.note(kA4, kWhole / 2, kWhole / 2, 100, false);  // 1 s
      writer.pause(kWhole * 2, 0);                           // 4 s of silence
      EXPECT_TRUE(writer.finish());
    }
    const RenderReport report = audio->finish();
    ::close(fd);
    EXPECT_TRUE(report.written);
    EXPECT_EQ(report.frames, 5 * 22050);
    ProcessOptions options;
    options.args = {"--i", (dir / name).string()};
    const ProcessResult info = testing::run_process("/usr/bin/sox", options);
    EXPECT_EQ(info.exit_code, 0) << name << ": " << info.err;
    EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Sample Rate    : 22050"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Duration       : 00:00:05.00 = 110250 samples"), std::string::npos)
        << info.out;
  }
}

TEST(AudioOutput, UnwritableFileIsNamedAndNothingIsLeft) {
  TempDir dir("nuvor-audio-unwritable");
  AudioChoices choices;
  choices.soundfont = kSoundFont;
  std::string problem;
  auto audio = AudioOutput::prepare(choices, 48, problem);
  ASSERT_TRUE(audio) << problem;
  EXPECT_NE(audio->open_path((dir / "no-such-folder" / "piece.wav").string(), AudioEncoding::kWav),
            "");
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
  EXPECT_FALSE(audio->finish().written);
}

}  // namespace
}  // namespace nuvor
