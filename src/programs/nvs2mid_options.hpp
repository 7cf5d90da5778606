// nvs2mid's command line: `nvs2mid [options] SOURCE...`, read into a plain
// struct, and the names it derives. Pure functions, so tests can call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic_table.hpp"
#include "io/standard_stream.hpp"
#include "outputs/format_registry.hpp"

namespace nuvor {

// Outputs one run may write from its source (-o given this often at most).
inline constexpr std::size_t kMaxOutputs = 6;

struct OutputRequest {
  std::string name;  // "-" for standard output
  OutputFormat format = kDefaultFormat;
};

// When messages are coloured, as compilers choose: only on a terminal, always
// or never.
enum class ColorMode { kAuto, kAlways, kNever };
// How sound files are rendered; unset values take the audio library's
// defaults.
struct AudioOptions {
  std::string soundfont;       // --soundfont: "" to look for one
  std::string instrument;      // --instrument: a General MIDI number or name; "" piano
  std::optional<int> rate;     // --rate, frames per second
  std::optional<double> gain;  // --gain, the synthesiser's master gain
};

struct Nvs2midOptions {
  std::vector<std::string> sources;    // as given; "-" is standard input
  std::vector<OutputRequest> outputs;  // from -o; empty: a MIDI file next to each source
  // --parts-from: folders a piece file may read its parts from, beyond its own.
  std::vector<std::string> parts_from;
  bool force = false;                  // replace existing files that nvs2mid did not write
  bool quiet = false;                  // no "wrote ..." lines
  bool check = false;                  // the bar check
  ColorMode color = ColorMode::kAuto;  // --color
  HintSwitches hints;                  // -w turns them all off, -Wno-NAME one
  // --from-bar and --to-bar: the bars every output holds, counted as the
  // bar lines count them (bar 1 starts the piece); 0: from the start, to the end.
  std::int64_t from_bar = 0;
  std::int64_t to_bar = 0;
  AudioOptions audio;
  // --live: serve the follow-along page and follow each save; --watch:
  // write the outputs again on each save; --port: the live server's port
  // (0: a free one).
  bool live = false;
  bool watch = false;
  int port = 0;
  bool help = false;
  bool version = false;
};

// Reads argv[1..argc-1] into `options`. Returns an empty text when the command
// line makes sense, else what is wrong with it, in words for the user.
std::string parse_nvs2mid_options(int argc, const char* const* argv, Nvs2midOptions& options);

// The General MIDI program 1 to 128 that --instrument names, by its number
// or its name; nothing when it names none.
std::optional<int> instrument_program(std::string_view text);

// The name a source is opened under: as given, with ".NVS" appended when its
// file name (the part after the last '/') holds no '.' after its first
// character. "-" stays "-".
std::string nvs2mid_source_name(std::string_view argument);

// The output next to `source` (an opened source name): its file name cut at
// the last '.' after the first character, followed by `extension`:
// "../play/my.waltz.NVS" and ".mid" give "../play/my.waltz.mid".
std::string nvs2mid_output_name(std::string_view source, std::string_view extension);

}  // namespace nuvor
