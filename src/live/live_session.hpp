// The edit-and-hear loop: nvs2mid --live serves the follow-along page of a
// source (or piece) on the loopback address and, each time what it compiles
// is saved, compiles it again in-process and sends the new music to every
// open page. It runs until SIGINT or SIGTERM, and stops neither for a syntax
// error nor for a file that went missing: it says so and goes on watching.
// It is the program nvs2mid-live, which alone links the web server.
#pragma once

#include <cstdint>
#include <string>

#include "io/text_writer.hpp"

namespace nuvor {

struct LiveSettings {
  std::string name;  // the source or piece file, as nvs2mid opens it
  int port = 0;      // 0: any free port
  std::int16_t whole_ticks = 192;
  // The SoundFont the page plays with: --soundfont, else NUVOR_SOUNDFONT's
  // value, else the system's (formats/sound/soundfont_search.hpp); without
  // one the page plays its own tones.
  std::string soundfont;
  std::string soundfont_from_env;
};

// Serves until stopped; the exit status (0, or 1 when it can't start).
int run_live_session(const LiveSettings& settings, TextWriter& err);

}  // namespace nuvor
