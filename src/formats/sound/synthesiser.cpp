#include "formats/sound/synthesiser.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "formats/sound/sound_libraries.hpp"

namespace nuvor {

namespace {

constexpr int kChannels = 16;

// FluidSynth writes its own errors to standard error; the reasons a
// command gives are clearer, so the library is kept quiet.
void quiet_library_log(const FluidSynthCalls& fluid) {
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    fluid.set_log_function(level, nullptr, nullptr);
  }
}

// Why the file can't serve as a SoundFont, or "". A SoundFont is a RIFF
// file of the form "sfbk"; looking at that ourselves keeps FluidSynth from
// trying its other instrument formats on whatever the file is.
std::string soundfont_problem(const std::string& path) {
  // Without waiting: a FIFO is refused below instead of hanging the run.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return "can't read the SoundFont " + path + ": " + std::strerror(errno);
  }
  struct stat info;
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char head[12] = {};
  const bool read_head = regular && ::read(fd, head, sizeof head) == sizeof head;
  ::close(fd);
  if (!regular) return "can't read the SoundFont " + path + ": it is not a regular file";
  const std::string_view riff(head, sizeof head);
  if (!read_head || riff.substr(0, 4) != "RIFF" || riff.substr(8, 4) != "sfbk") {
    return path + " is not a SoundFont";
  }
  return {};
}

}  // namespace

struct Synthesiser::Parts {
  explicit Parts(const FluidSynthCalls& calls) : fluid(calls) {}
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;
  ~Parts() {
    if (synth != nullptr) fluid.delete_synth(synth);
    if (settings != nullptr) fluid.delete_settings(settings);
  }
  const FluidSynthCalls& fluid;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
};

std::unique_ptr<Synthesiser> Synthesiser::open(const SynthSettings& wanted, std::string& problem) {
  problem = soundfont_problem(wanted.soundfont);
  if (!problem.empty()) return nullptr;
  const FluidSynthCalls* fluid = fluidsynth_calls(problem);
  if (fluid == nullptr) return nullptr;
  quiet_library_log(*fluid);
  auto parts = std::make_unique<Parts>(*fluid);
  parts->settings = fluid->new_settings();
  if (parts->settings == nullptr) {
    problem = "can't start the synthesiser";
    return nullptr;
  }
  fluid->settings_setnum(parts->settings, "synth.sample-rate", wanted.rate);
  fluid->settings_setnum(parts->settings, "synth.gain", wanted.gain);
  // One thread drives the synthesiser: its locks would only cost time.
  fluid->settings_setint(parts->settings, "synth.threadsafe-api", 0);
  parts->synth = fluid->new_synth(parts->settings);
  if (parts->synth == nullptr) {
    problem = "can't start the synthesiser";
    return nullptr;
  }
  if (fluid->sfload(parts->synth, wanted.soundfont.c_str(), 1) == FLUID_FAILED) {
    problem = "can't load the SoundFont " + wanted.soundfont;
    return nullptr;
  }
  auto synth = std::unique_ptr<Synthesiser>(new Synthesiser(std::move(parts)));
  for (int channel = 0; channel < kChannels; ++channel) {
    if (channel != 9) synth->program(channel, wanted.program - 1);  // 10 is the drum kit
  }
  return synth;
}

Synthesiser::Synthesiser(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Synthesiser::~Synthesiser() = default;

void Synthesiser::note_on(int channel, int key, int velocity) {
  parts_->fluid.noteon(parts_->synth, channel, key, velocity);
}

void Synthesiser::note_off(int channel, int key) {
  parts_->fluid.noteoff(parts_->synth, channel, key);
}

void Synthesiser::program(int channel, int program_index) {
  parts_->fluid.program_change(parts_->synth, channel, program_index);
}

void Synthesiser::control(int channel, int number, int value) {
  parts_->fluid.cc(parts_->synth, channel, number, value);
}

void Synthesiser::render(float* stereo, std::size_t frames) {
  parts_->fluid.write_float(parts_->synth, static_cast<int>(frames), stereo, 0, 2, stereo, 1, 2);
}

bool Synthesiser::sounding() const {
  return parts_->fluid.active_voice_count(parts_->synth) > 0;
}

}  // namespace nuvor
