// What one nvs2mid command does, decided before any file is opened: which
// sources, which outputs of each, and which layers stand between the
// compile and the writers. The runner (nvs2mid_run.hpp) carries it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/nvs2mid_options.hpp"

namespace nuvor {

// The layers between a source's compile and its writers, each put in only
// when something needs it: every layer costs each event a call.
struct SinkPlan {
  // Where each event stands in the source, for the outputs that show it
  // (the roll, the events, the page) and for a section.
  bool places = false;
  // The source's text kept as it is read, for a page that shows it.
  bool source_text = false;
  // Only the bars from `from_bar` to `to_bar` reach the writers.
  bool section = false;
  std::int64_t from_bar = 0;
  std::int64_t to_bar = 0;
  // The bar check reads the whole piece, whatever section is written.
  bool bar_check = false;
  // The bars and playing time the "wrote" lines give.
  bool summary = false;
};

struct SourcePlan {
  std::string name;    // as it is opened: ".NVS" added where the name has no extension
  bool piece = false;  // a piece file of several parts
  std::vector<OutputRequest> outputs;  // those asked for, or the MIDI file next to it
  SinkPlan sinks;
};

struct Nvs2midPlan {
  enum class Action { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  std::string problem;           // why the command is refused
  bool try_help = false;         // the refusal points to --help
  std::int16_t whole_ticks = 0;  // from DEV
  bool color = false;            // messages in colour
  bool force = false;
  bool quiet = false;
  HintSwitches hints;  // the hints for other notations' habits given
  AudioOptions audio;
  // Folders a piece file may read its parts from, beyond its own.
  std::vector<std::string> parts_from;
  // --live: the single source's page served, following each save (on
  // `port`, 0 for a free one); --watch: its outputs written on each save.
  bool live = false;
  bool watch = false;
  int port = 0;
  std::vector<SourcePlan> sources;
  // Among several sources, the files named that are neither a source
  // (".NVS", any case) nor a piece file: named once, not compiled.
  std::vector<std::string> skipped;
};

// Whether `name`, as it is opened, is compiled when it is one of several
// named: a source (".NVS" in any case), a piece file or standard input.
bool compiled_among_several(std::string_view name);

// The plan of the command line `argc`/`argv` with DEV's value `dev`
// (nullptr when unset); `color` says whether messages are coloured.
Nvs2midPlan plan_nvs2mid(int argc, const char* const* argv, const char* dev,
                         bool (*colour_messages)(ColorMode mode));

}  // namespace nuvor
