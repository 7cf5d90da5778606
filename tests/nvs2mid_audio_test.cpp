// nvs2mid's sound files end to end: the command line's choices and errors,
// every format read back by sox, and every example heard at the times its
// listing gives.
#ifdef NVS2MID_BINARY

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "support/midi_events.hpp"
#include "support/run_process.hpp"
#include "support/sound_measure.hpp"

namespace nuvor::testing {
namespace {

constexpr const char* kSmallSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

ProcessResult run_in(const TempDir& dir, std::vector<std::string> args,
                     std::map<std::string, std::optional<std::string>> env = {}) {
  env.try_emplace("NUVOR_SOUNDFONT", std::nullopt);
  return run_in_dir(dir.path(), NVS2MID_BINARY, std::move(args), std::move(env));
}

std::set<std::string> files_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  const char* soundfont_env;  // NUVOR_SOUNDFONT, or nullptr for none
  int status;
  const char* err_has;
  const char* fault = nullptr;  // NUVOR_FAULT for tests/support/fault_shim.cpp
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class Nvs2midAudioRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Whatever stops the sound, the run says so and writes nothing at all, not
// even the MIDI file asked for beside it.
TEST_P(Nvs2midAudioRefusal, SaysWhyAndLeavesNothing) {
  const RefusalCase& c = GetParam();
  TempDir dir("nvs2mid-audio");
  dir.write("song.NVS", "C D E |\n");
  dir.write("broken.sf2", "RIFF, but no SoundFont\n");
  ASSERT_EQ(::mkfifo((dir / "fifo.sf2").c_str(), 0600), 0);
  const std::set<std::string> before = files_in(dir);
  std::map<std::string, std::optional<std::string>> env;
  if (c.soundfont_env != nullptr) env["NUVOR_SOUNDFONT"] = c.soundfont_env;
  if (c.fault != nullptr) {
    env["NUVOR_FAULT"] = c.fault;
    env["LD_PRELOAD"] = NUVOR_FAULT_SHIM;
    env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  }
  const ProcessResult run = run_in(dir, c.args, env);
  EXPECT_EQ(run.exit_code, c.status) << run.err;
  EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
  EXPECT_EQ(files_in(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Nvs2midAudioRefusal,
    ::testing::Values(
        RefusalCase{"missing_soundfont",
                    {"song", "-o", "song.mid", "-o", "song.wav", "--soundfont", "none.sf2"},
                    nullptr,
                    1,
                    "nvs2mid: can't read the SoundFont none.sf2: No such file or directory"},
        RefusalCase{"soundfont_that_is_none",
                    {"song", "-o", "song.wav", "--soundfont", "broken.sf2"},
                    nullptr,
                    1,
                    "nvs2mid: broken.sf2 is not a SoundFont"},
        RefusalCase{"soundfont_from_the_environment",
                    {"song", "-o", "song.flac"},
                    "gone.sf2",
                    1,
                    "nvs2mid: can't read the SoundFont gone.sf2"},
        RefusalCase{
            "unknown_instrument",
            {"song", "-o", "song.ogg", "--instrument", "kazoo", "--soundfont", kSmallSoundFont},
            nullptr,
            2,
            "nvs2mid: unknown instrument kazoo: give a General MIDI program 1 to 128 or "
            "its name"},
        RefusalCase{
            "program_out_of_range",
            {"song", "-o", "song.wav", "--instrument", "129", "--soundfont", kSmallSoundFont},
            nullptr,
            2,
            "unknown instrument 129"},
        // Refused as it is, not waited on.
        RefusalCase{"soundfont_that_is_a_fifo",
                    {"song", "-o", "song.wav", "--soundfont", "fifo.sf2"},
                    nullptr,
                    1,
                    "nvs2mid: can't read the SoundFont fifo.sf2: it is not a regular file"},
        RefusalCase{"unwritable_output",
                    {"song", "-o", "no/such/song.wav", "--soundfont", kSmallSoundFont},
                    nullptr,
                    1,
                    "nvs2mid: can't open no/such/song.wav for output"},
        // FluidSynth is loaded first, when the synthesiser starts, then
        // libsndfile, when the sound file is made.
        RefusalCase{"synthesiser_library_missing",
                    {"song", "-o", "song.mid", "-o", "song.wav", "--soundfont", kSmallSoundFont},
                    nullptr,
                    1,
                    "nvs2mid: can't load libfluidsynth",
                    "dlopen:1:ENOENT"},
        RefusalCase{"sound_file_library_missing",
                    {"song", "-o", "song.flac", "--soundfont", kSmallSoundFont},
                    nullptr,
                    1,
                    "nvs2mid: can't load libsndfile",
                    "dlopen:2:ENOENT"},
        RefusalCase{"rate_that_is_no_number",
                    {"song", "-o", "song.wav", "--rate", "44.1k"},
                    nullptr,
                    2,
                    "nvs2mid: --rate takes a sample rate from 8000 to 96000 (Hz)"},
        RefusalCase{"rate_too_low",
                    {"song", "-o", "song.wav", "--rate", "100"},
                    nullptr,
                    2,
                    "--rate takes"},
        RefusalCase{"gain_that_is_no_number",
                    {"song", "-o", "song.wav", "--gain", "loud"},
                    nullptr,
                    2,
                    "nvs2mid: --gain takes a number from 0 to 10"}),
    [](const auto& info) { return std::string(info.param.name); });

// One run writes every format; sox reads each and finds what was asked for.
TEST(Nvs2midAudio, SoxReadsEveryFormat) {
  TempDir dir("nvs2mid-audio");
  dir.write("song.NVS", "T120 L4 C D E F | G1 |\n");  // 4 s
  const ProcessResult run =
      run_in(dir, {"song", "-o", "song.wav", "-o", "song.flac", "-o", "song.ogg", "--rate", "22050",
                   "--instrument", "flute", "--soundfont", kSmallSoundFont});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* name : {"song.wav", "song.flac", "song.ogg"}) {
    EXPECT_NE(run.err.find(std::string("wrote ") + name + " ("), std::string::npos) << run.err;
    ProcessOptions options;
    options.args = {"--i", (dir / name).string()};
    const ProcessResult info = run_process("/usr/bin/sox", options);
    EXPECT_EQ(info.exit_code, 0) << name << ": " << info.err;
    EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Sample Rate    : 22050"), std::string::npos) << info.out;
    const Sound sound = read_sound(dir / name);
    EXPECT_GE(sound.length, 4 * 22050) << name;
    EXPECT_LE(sound.length, 7 * 22050) << name;
  }
  // The wrote line gives the sound's own figures: its length with the tail
  // and its peak level.
  EXPECT_NE(run.err.find("; "), std::string::npos);
  EXPECT_NE(run.err.find(" s of sound at 22050 Hz, peak -"), std::string::npos) << run.err;
}

// A second run replaces the sound files it wrote, but not one from
// elsewhere (unless forced).
TEST(Nvs2midAudio, ReplacesOnlyItsOwnSoundFiles) {
  TempDir dir("nvs2mid-audio");
  dir.write("song.NVS", "C D |\n");
  const std::vector<std::string> run_args = {"song",      "-o",          "song.wav",     "-o",
                                             "song.flac", "-o",          "song.ogg",     "--rate",
                                             "8000",      "--soundfont", kSmallSoundFont};
  ASSERT_EQ(run_in(dir, run_args).exit_code, 0);
  const ProcessResult again = run_in(dir, run_args);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  // A WAV file of someone else's: sox makes one.
  ProcessOptions sox;
  sox.args = {"-n", "-r", "8000", "-c", "2", (dir / "take.wav").string(), "trim", "0", "0.1"};
  ASSERT_EQ(run_process("/usr/bin/sox", sox).exit_code, 0);
  const ProcessResult refused =
      run_in(dir, {"song", "-o", "take.wav", "--soundfont", kSmallSoundFont});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("won't overwrite take.wav: it is not a WAV sound file that nvs2mid "
                             "wrote (--force replaces it)"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(
      run_in(dir, {"--force", "song", "-o", "take.wav", "--soundfont", kSmallSoundFont}).exit_code,
      0);
}

// A piece of several parts: its tracks play together, each with its part's
// instrument, at the times of the tempo track. The first part holds A4 for
// a whole note (2 s, sounding 7/8 of it), the second rests that long and
// then holds A5.
TEST(Nvs2midAudio, PartsOfAPiecePlayTogether) {
  TempDir dir("nvs2mid-audio");
  dir.write("one.NVS", "T120 O4 A1 R1 |\n");
  dir.write("two.NVS", "T120 R1 O5 A1 |\n");
  dir.write("duo.piece",
            "piece Duo\npart one.NVS instrument=Flute\npart two.NVS instrument=Flute\n");
  const ProcessResult run = run_in(dir, {"duo.piece", "-o", "duo.wav", "-o", "duo.mid", "--rate",
                                         "22050", "--soundfont", kSmallSoundFont});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("wrote duo.wav ("), std::string::npos) << run.err;
  const Sound sound = read_sound(dir / "duo.wav");
  ASSERT_TRUE(sound.opened);
  EXPECT_NEAR(strongest_frequency(sound, 0.3, 1.3, 100, 2000), 440, 4.4);
  EXPECT_NEAR(strongest_frequency(sound, 2.3, 3.3, 100, 2000), 880, 8.8);
  EXPECT_GE(sound.length, 4 * 22050);
  EXPECT_LE(sound.length, 7 * 22050);
}

// The sound file makes the same MIDI track as the MIDI file: what MIDI
// can't hold is said once, not once for each.
TEST(Nvs2midAudio, WhatMidiCantHoldIsSaidOnce) {
  TempDir dir("nvs2mid-audio");
  dir.write("high.NVS", "O9 A B |\n");  // notes 129 and 131
  const ProcessResult run = run_in(dir, {"high", "-o", "high.wav", "-o", "high.mid", "--rate",
                                         "8000", "--soundfont", kSmallSoundFont});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string warning = "MIDI: note 129 in bar 1 is above 127";
  const std::size_t first = run.err.find(warning);
  EXPECT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(warning, first + 1), std::string::npos) << run.err;
}

// Seconds from the start of the piece to `tick`, from the listing's tempos
// (quarter notes a minute; 120 until the first) at 48 ticks a quarter.
double seconds_at(const std::vector<TimedValue>& tempos, std::int64_t tick) {
  double seconds = 0;
  std::int64_t from = 0;
  double tempo = 120;
  for (const TimedValue& change : tempos) {
    if (change.time >= tick) break;
    seconds += double(change.time - from) / 48 * 60 / tempo;
    from = change.time;
    tempo = std::stod(change.value);
  }
  return seconds + double(tick - from) / 48 * 60 / tempo;
}

double frequency_of(int pitch) {
  return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// The power at `frequency` over a stretch, in a Hann window.
double power_over(const Sound& sound, double from, double to, double frequency) {
  std::vector<double> windowed;
  const std::int64_t first = sound.at(from);
  const std::int64_t count = sound.at(to) - first;
  for (std::int64_t i = 0; i < count; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count));
    windowed.push_back(hann * sound.mono[first + i]);
  }
  return power_at(windowed, sound.rate, frequency);
}

// When the sound at `frequency` rises near `start`: the first moment at
// which its power, over 40 ms around that moment, reaches half of the most
// it reaches in the 0.1 s after `start`. A tone that begins at once at
// `start` gets there 4.3 ms later, when 61 % of the window's weight lies
// after the start.
double rise_near(const Sound& sound, double start, double frequency) {
  std::vector<double> powers;
  const double first = start - 0.06;
  double most = 0;
  for (int ms = 0; ms <= 160; ++ms) {
    const double t = first + ms / 1000.0;
    powers.push_back(power_over(sound, t - 0.02, t + 0.02, frequency));
    if (t >= start) most = std::max(most, powers.back());
  }
  for (std::size_t i = 0; i < powers.size(); ++i) {
    if (powers[i] >= most / 2) return first + double(i) / 1000.0;
  }
  return -1;
}

// Every example, played on the square lead (a tone at full strength from
// its first sample, with odd overtones): each note that no other's tone or
// overtones come near rises at its start in the listing, to a few
// milliseconds; the sound lasts to the piece's end and at most 3 s more.
TEST(Nvs2midAudio, EveryExampleSoundsAtTheListingsTimes) {
  const std::filesystem::path examples = std::filesystem::path(NUVOR_SOURCE_DIR) / "examples";
  if (!std::filesystem::exists(examples)) GTEST_SKIP() << "no examples";
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".NVS") continue;
    TempDir dir("nvs2mid-audio");
    dir.write("piece.NVS", *read_file(entry.path()));
    ProcessOptions listing;
    listing.args = {"piece"};
    listing.cwd = dir.path();
    listing.env = {{"DEV", std::nullopt}, {"DBG", std::nullopt}};
    ASSERT_EQ(run_process(NUVOR_BINARY, listing).exit_code, 0);
    const ProcessResult run = run_in(
        dir, {"piece", "-o", "piece.wav", "--instrument", "81", "--soundfont", kSmallSoundFont});
    ASSERT_EQ(run.exit_code, 0) << entry.path() << run.err;
    const Performance wanted = performance_from_listing(*read_file(dir / "piece.NVD"));
    const Sound sound = read_sound(dir / "piece.wav");
    ASSERT_TRUE(sound.opened);

    std::int64_t end_tick = 0;
    for (const HeardNote& note : wanted.notes) end_tick = std::max(end_tick, note.end);
    const double end = seconds_at(wanted.tempos, end_tick);
    EXPECT_GE(sound.length, sound.at(end)) << entry.path();
    EXPECT_LE(sound.length, sound.at(end + 3.05)) << entry.path();

    int heard = 0;
    for (const HeardNote& note : wanted.notes) {
      const double start = seconds_at(wanted.tempos, note.start);
      const double stop = seconds_at(wanted.tempos, note.end);
      const double f = frequency_of(note.pitch);
      if (stop - start < 0.1 || start < 0.1) continue;
      // Skip a note when another's tone or overtones lie near its frequency
      // from 0.3 s before it (its release, the reverberation) to 0.1 s after.
      bool masked = false;
      for (const HeardNote& other : wanted.notes) {
        const double other_start = seconds_at(wanted.tempos, other.start);
        const double other_stop = seconds_at(wanted.tempos, other.end);
        if (&other == &note || other_stop < start - 0.3 || other_start > start + 0.1) continue;
        for (int k = 1; k <= 5; ++k) {
          masked = masked || std::fabs(k * frequency_of(other.pitch) - f) < 60;
        }
      }
      if (masked) continue;
      const double rise = rise_near(sound, start, f);
      EXPECT_NEAR(rise, start + 0.0043, 0.005)
          << entry.path() << ": note " << note.pitch << " at " << start;
      ++heard;
    }
    EXPECT_GT(heard, 3) << entry.path();
  }
}

}  // namespace
}  // namespace nuvor::testing

#endif  // NVS2MID_BINARY
