// The sound files made in a process of their own. FluidSynth, libsndfile
// and the codecs below them are large libraries that nvs2mid does not
// control: a crash, an abort or memory running out inside them must not
// take nvs2mid down, nor leave a file half made. So the synthesiser runs
// in a child process, forked when the sound is first asked for (before any
// output is opened and before any thread is started), and fed through a
// socket: the MIDI track's bytes, or the descriptor of a whole MIDI file,
// and the descriptor of the output to write. When the child dies or fails,
// nvs2mid says so and the output's group is abandoned, leaving the old
// file as it was.
//
// The interface follows AudioOutput's, which the child runs.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "formats/sound/audio_output.hpp"
#include "io/byte_io.hpp"

namespace nuvor {

class SoundProcess final : private ByteSink {
 public:
  // Starts the child, which finds and loads the SoundFont; nullptr with the
  // reason in `problem` when it can't.
  static std::unique_ptr<SoundProcess> start(const AudioChoices& choices,
                                             std::uint32_t ticks_per_quarter, std::string& problem);
  ~SoundProcess() override;
  SoundProcess(const SoundProcess&) = delete;
  SoundProcess& operator=(const SoundProcess&) = delete;

  // Has the child write the sound file on `fd` (it gets a copy of the
  // descriptor); "" when it is open, else why not.
  std::string open_fd(int fd, AudioEncoding encoding, const std::string& software);
  // Where the MIDI track body goes.
  ByteSink& track() { return *this; }
  // Has the child play the whole MIDI file open on `midi_fd`; "" or what
  // is wrong with the file.
  std::string play_file(int midi_fd);
  // Renders the rest and closes the file; `written` false when anything
  // failed, with problem() saying what when the child did not finish.
  RenderReport finish();
  const std::string& problem() const { return problem_; }
  int rate() const { return rate_; }

 private:
  SoundProcess(pid_t child, int socket, int rate) : child_(child), socket_(socket), rate_(rate) {}
  bool write(const char* data, std::size_t size) override;
  bool send(char kind, const void* data, std::size_t size, int fd = -1);
  bool receive(char& kind, std::string& payload);
  // Why the child ended, once it has; "" when it ended well.
  std::string reap();

  pid_t child_;
  int socket_;
  int rate_;
  bool failed_ = false;
  std::string problem_;
};

}  // namespace nuvor
