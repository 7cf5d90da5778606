// FluidSynth and libsndfile, opened when sound is first made rather than
// when the program starts. Linked in the ordinary way, the two bring some
// sixty shared libraries (audio servers, codecs, GLib) into every run of
// nvs2mid, and loading them costs about ten milliseconds, more than
// compiling a long piece; most runs write no sound at all.
#pragma once

#include <fluidsynth.h>
#include <sndfile.h>

#include <string>

namespace nuvor {

// The calls of FluidSynth this program makes, typed from its header.
struct FluidSynthCalls {
  decltype(&::fluid_set_log_function) set_log_function;
  decltype(&::new_fluid_settings) new_settings;
  decltype(&::delete_fluid_settings) delete_settings;
  decltype(&::fluid_settings_setnum) settings_setnum;
  decltype(&::fluid_settings_setint) settings_setint;
  decltype(&::new_fluid_synth) new_synth;
  decltype(&::delete_fluid_synth) delete_synth;
  decltype(&::fluid_synth_sfload) sfload;
  decltype(&::fluid_synth_noteon) noteon;
  decltype(&::fluid_synth_noteoff) noteoff;
  decltype(&::fluid_synth_program_change) program_change;
  decltype(&::fluid_synth_cc) cc;
  decltype(&::fluid_synth_write_float) write_float;
  decltype(&::fluid_synth_get_active_voice_count) active_voice_count;
};

// The calls of libsndfile this program makes.
struct SndfileCalls {
  decltype(&::sf_open) open;
  decltype(&::sf_open_fd) open_fd;
  decltype(&::sf_strerror) strerror;
  decltype(&::sf_set_string) set_string;
  decltype(&::sf_command) command;
  decltype(&::sf_writef_float) writef_float;
  decltype(&::sf_close) close;
};

// The library's calls, loaded on the first request and kept for the rest of
// the process (as the dynamic loader would have kept them); nullptr, with
// the loader's reason in `problem`, when the library can't be loaded.
const FluidSynthCalls* fluidsynth_calls(std::string& problem);
const SndfileCalls* sndfile_calls(std::string& problem);

}  // namespace nuvor
