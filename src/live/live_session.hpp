// The edit-and-hear loop: nvs2mid --live serves the follow-along page of a
// source (or piece) on the loopback address and, each time what it compiles
// is saved, compiles it again in-process and sends the new music to every
// open page; nvs2mid --watch writes its outputs again on each save.
// Both run until SIGINT or SIGTERM, and neither stops for a syntax error or
// a file that went missing: they say so and go on watching.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "io/text_writer.hpp"

namespace nuvor {

struct LiveSettings {
  std::string name;  // the source or piece file, as nvs2mid opens it
  int port = 0;      // 0: any free port
  std::int16_t whole_ticks = 192;
  std::string soundfont;  // the SoundFont the page plays with; "" for the page's own tones
};

// Serves until stopped; the exit status (0, or 1 when it can't start).
int run_live_session(const LiveSettings& settings, TextWriter& err);

// Runs `round` (one writing of the outputs, giving its status) now and after
// each settled change of `name`'s inputs, until stopped; gives the last
// round's status.
int run_watch_session(const std::string& name, const std::function<int()>& round, TextWriter& err);

}  // namespace nuvor
