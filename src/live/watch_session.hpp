// nvs2mid --watch: the outputs written again on each save of a source or
// piece. Runs until SIGINT or SIGTERM, and stops neither for a syntax error
// nor for a file that went missing: it says so and goes on watching.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "io/text_writer.hpp"
#include "live/file_watcher.hpp"

namespace nuvor {

// Runs `round` (one writing of the outputs, giving its status) now and after
// each settled change of `name`'s inputs, until stopped; gives the last
// round's status.
int run_watch_session(const std::string& name, const std::function<int()>& round, TextWriter& err);

// Watches the folders of `inputs`, naming on `err` those that can't be
// watched yet.
void watch_inputs(FileWatcher& watcher, const std::vector<std::string>& inputs, TextWriter& err);

// "nvs2mid: TEXT", a line of its own on `err`.
void say_live(TextWriter& err, const std::string& text);

}  // namespace nuvor
