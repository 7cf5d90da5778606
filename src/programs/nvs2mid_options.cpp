/*
 * Turns the command line of nvs2mid into an Nvs2midOptions and works out source and output names.
 * parse_nvs2mid_options() reads the words from left to right, where helpers that take a value move
 * the shared index past it, and then applies --format and checks what the options say together. A
 * problem is returned as text, the first one found ending the work; an empty string means the line
 * is good. Nothing is printed here, and the files named are not opened.
 */
#include "programs/nvs2mid_options.hpp"

#include <sys/stat.h>

#include <charconv>

#include "core/general_midi.hpp"

namespace nuvor {

namespace {

// The synthesiser's limits.
constexpr int kLowestRate = 8000;
// Both limits are allowed values. They are repeated as plain text in the --rate message, as the
// gain's is in its own, so change them together.
constexpr int kHighestRate = 96000;
constexpr double kHighestGain = 10.0;

// Where the extension of a name's last path part starts, or npos. A dot that
// begins the file name (".hidden") starts no extension.
std::size_t extension_start(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  // Also refuses a dot in a folder's name: in "a.b/song" the dot is at 1 and the file name starts
  // at 4. For "song.v2.NVS" the last dot counts, at 7.
  if (dot == std::string_view::npos || dot <= base) return std::string_view::npos;
  return dot;
}

// The value of an option that takes one: "-o FILE", "-oFILE", "--output FILE"
// or "--output=FILE". Returns false when the value is missing.
bool option_value(int argc, const char* const* argv, int& i, std::string_view short_name,
                  std::string_view long_name, std::string_view& value) {
  const std::string_view arg = argv[i];
  // "-oFILE" has its value attached. A bare "-o" is no longer than the short name and goes on to
  // the last case, which takes the next word.
  if (!short_name.empty() && arg.starts_with(short_name) && arg.size() > short_name.size()) {
    value = arg.substr(short_name.size());
    return true;
  }
  if (arg.starts_with(long_name) && arg.size() > long_name.size() && arg[long_name.size()] == '=') {
    value = arg.substr(long_name.size() + 1);
    // "--port=" counts as a missing value.
    return !value.empty();
  }
  // The next word is taken whatever it looks like, which is what lets "-o -" work. Moving i keeps
  // the caller's loop from reading it again.
  if (i + 1 == argc) return false;
  value = argv[++i];
  return true;
}

// Asked before option_value(), which relies on the match. A long name must be the whole word or be
// followed by "=", so "--portable" doesn't pass for "--port".
bool is_option(std::string_view arg, std::string_view short_name, std::string_view long_name) {
  return (!short_name.empty() && arg.starts_with(short_name)) || arg == long_name ||
         (arg.starts_with(long_name) && arg.size() > long_name.size() &&
          arg[long_name.size()] == '=');
}

// A bar number: 1 or more, in decimal digits.
bool bar_number(std::string_view text, std::int64_t& number) {
  // Nine digits reach at most 999999999, so the sum below can't overflow. `number` is left as it
  // was when the text is refused.
  if (text.empty() || text.size() > 9) return false;
  std::int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return false;
  number = n;
  return true;
}

// A whole number or a decimal, all of `text`.
template <typename Number>
bool read_number(std::string_view text, Number& number) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // The number must end where the text ends: "80x" is refused, and so is "+80", since from_chars
  // takes no plus sign.
  return !text.empty() && error == std::errc() && stop == end;
}

// The audio options; returns false when `arg` is none of them, else sets
// `problem` when its value is wrong.
bool audio_option(int argc, const char* const* argv, int& i, AudioOptions& audio,
                  std::string& problem) {
  // When no name matches, i has not moved and `problem` is untouched, so the caller can go on
  // trying other options with the same word. The fields are set even when there is a problem; the
  // caller then gives up the whole line.
  const std::string_view arg = argv[i];
  std::string_view value;
  if (is_option(arg, "", "--soundfont")) {
    if (!option_value(argc, argv, i, "", "--soundfont", value))
      problem = "--soundfont needs a file";
    audio.soundfont = value;
  } else if (is_option(arg, "", "--instrument")) {
    if (!option_value(argc, argv, i, "", "--instrument", value)) {
      problem = "--instrument needs a General MIDI program number or name";
    }
    audio.instrument = value;
  } else if (is_option(arg, "", "--rate")) {
    int rate = 0;
    if (!option_value(argc, argv, i, "", "--rate", value) || !read_number(value, rate) ||
        rate < kLowestRate || rate > kHighestRate) {
      problem = "--rate takes a sample rate from 8000 to 96000 (Hz)";
    }
    audio.rate = rate;
  } else if (is_option(arg, "", "--gain")) {
    double gain = 0;
    // Written as a negated range so that "nan", which from_chars reads as a number, is refused:
    // both its comparisons are false.
    if (!option_value(argc, argv, i, "", "--gain", value) || !read_number(value, gain) ||
        !(gain >= 0 && gain <= kHighestGain)) {
      problem = "--gain takes a number from 0 to 10";
    }
    audio.gain = gain;
  } else {
    return false;
  }
  return true;
}

// What --live, --watch and --port need: one source that is a file.
std::string check_live(const Nvs2midOptions& options) {
  // Port 0 stands for "not given", as the parser takes 1 to 65535.
  if (options.port != 0 && !options.live) return "--port goes with --live";
  if (!options.live && !options.watch) return {};
  const char* option = options.live ? "--live" : "--watch";
  // An empty list was already refused by check_together(), so this means more than one source.
  if (options.sources.size() != 1) return std::string(option) + " follows a single source";
  if (options.sources[0] == kStandardStream) {
    return std::string(option) + " follows a file, not standard input";
  }
  if (options.live && !options.outputs.empty()) return "--live writes no files; leave out -o";
  if (options.live && options.watch) return "--live follows every save already; leave out --watch";
  return {};
}

// Checks what the options say together, once all are read.
std::string check_together(const Nvs2midOptions& options, std::string_view format_name,
                           const OutputFormatInfo* standard_output_format, bool to_a_stream) {
  // Help and version need no source. A word refused while reading still comes first: "--help
  // --bogus" reports the unknown option.
  if (options.help || options.version) return {};
  if (options.sources.empty()) return "no source named";
  // A bar of 0 means that this end was not given. Equal numbers are allowed and select a single
  // bar.
  if (options.from_bar > 0 && options.to_bar > 0 && options.to_bar < options.from_bar) {
    return "--to-bar " + std::to_string(options.to_bar) + " comes before --from-bar " +
           std::to_string(options.from_bar);
  }
  if (!options.outputs.empty() && options.sources.size() > 1) {
    return "-o goes with a single source; without -o each source gets its MIDI file next to it";
  }
  if (options.outputs.size() > kMaxOutputs) {
    return "at most " + std::to_string(kMaxOutputs) + " outputs (-o) at once";
  }
  bool to_standard_output = false;
  for (std::size_t i = 0; i < options.outputs.size(); ++i) {
    const std::string& name = options.outputs[i].name;
    if (name == kStandardStream) {
      if (to_standard_output) return "-o - can be given once";
      to_standard_output = true;
    }
    // Compares each name with those before it, as typed. Standard output is left out because the
    // test above has its own message for it.
    for (std::size_t j = 0; j < i; ++j) {
      if (name != kStandardStream && options.outputs[j].name == name) {
        return "-o " + name + " is given twice";
      }
    }
  }
  // Standard output has no extension to go by, so it needs --format. A device without --format
  // keeps the default format instead.
  if (to_standard_output && standard_output_format == nullptr) {
    return "-o - needs --format (" + known_format_names() + ")";
  }
  if (!to_a_stream && !format_name.empty()) return "--format goes with -o - or a device";
  if (const std::string problem = check_live(options); !problem.empty()) return problem;
  for (const std::string& source : options.sources) {
    // Without -o the output is named after its source, and standard input has no name. As -o goes
    // with one source, "-" can't be combined with others.
    if (source == kStandardStream && options.outputs.empty()) {
      return "a source read from standard input needs -o";
    }
  }
  return {};
}

// Whether `name` is a device or a pipe, which has no extension to tell a
// format by and is written as it is.
bool is_device(const std::string& name) {
  struct stat info;
  // stat() follows links, so a link to a device counts as one. A name that doesn't exist yet is no
  // device.
  return ::stat(name.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

// The names -Wno- takes: the hints for other notations' habits.
std::string hint_names() {
  std::string names;
  for (const DiagnosticInfo& row : kDiagnosticTable) {
    // The same group test as for -Wno- in the parser, so the message lists just the names that
    // option accepts.
    if (row.group != kHabitGroup) continue;
    names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
  return names;
}

}  // namespace

std::string parse_nvs2mid_options(int argc, const char* const* argv, Nvs2midOptions& options) {
  bool options_end = false;
  std::string_view format_name;
  const OutputFormatInfo* standard_output_format = nullptr;
  // The outputs whose format --format names: standard output and devices.
  std::vector<std::size_t> streams;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" and an empty word count as sources, as does whatever follows "--", so "--
    // -song.NVS" can name a file that starts with a dash.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      options.sources.emplace_back(arg);
      continue;
    }
    std::string_view value;
    if (arg == "--") {
      options_end = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--live") {
      options.live = true;
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (is_option(arg, "", "--port")) {
      if (!option_value(argc, argv, i, "", "--port", value) || !read_number(value, options.port) ||
          options.port < 1 || options.port > 65535) {
        return "--port takes a port number from 1 to 65535";
      }
    } else if (arg == "-w") {
      options.hints.turn_all_off();
    } else if (arg.starts_with("-Wno-")) {
      const DiagnosticInfo* row = diagnostic_named(arg.substr(5));
      // A diagnostic outside the habit group is treated like an unknown name, so it can't be
      // turned off this way.
      if (row == nullptr || row->group != kHabitGroup) {
        return "unknown hint " + std::string(arg.substr(5)) + " (" + hint_names() + ")";
      }
      options.hints.turn_off(row->id);
    } else if (is_option(arg, "-o", "--output")) {
      if (!option_value(argc, argv, i, "-o", "--output", value)) return "-o needs a file name";
      // The default format stays unless the extension below or --format after the loop replaces
      // it.
      OutputRequest request{std::string(value), kDefaultFormat};
      if (value == kStandardStream) {
        // The size before push_back() is the position the request will get. A position stays right
        // when the vector grows; a pointer to the element would not.
        streams.push_back(options.outputs.size());
      } else if (const OutputFormatInfo* info = format_for_file(value); info != nullptr) {
        // The extension is tried first: a pipe called out.mid takes its format from its name if
        // that extension is known, and --format doesn't change it.
        request.format = info->format;
      } else if (is_device(request.name)) {
        // A device (/dev/null, a pipe made with mkfifo) is written as it
        // is, in the format --format names, else as a MIDI file.
        streams.push_back(options.outputs.size());
      } else {
        return "can't tell what to write to " + request.name + " from its extension (" +
               known_extensions() + ")";
      }
      options.outputs.push_back(std::move(request));
    } else if (is_option(arg, "", "--parts-from")) {
      if (!option_value(argc, argv, i, "", "--parts-from", value))
        return "--parts-from needs a folder";
      options.parts_from.emplace_back(value);
    } else if (std::string problem; audio_option(argc, argv, i, options.audio, problem)) {
      // An empty problem means the audio option was read well and the loop goes on.
      if (!problem.empty()) return problem;
    } else if (is_option(arg, "", "--format")) {
      if (!option_value(argc, argv, i, "", "--format", value)) return "--format needs a name";
      format_name = value;
      // A later --format replaces an earlier one. The pointer stays null only when the option was
      // not given, which the checks after the loop rely on.
      standard_output_format = format_named(value);
      if (standard_output_format == nullptr) {
        return "unknown format " + std::string(value) + " (" + known_format_names() + ")";
      }
    } else if (is_option(arg, "", "--color")) {
      if (!option_value(argc, argv, i, "", "--color", value))
        return "--color needs auto, always or never";
      if (value == "auto") {
        options.color = ColorMode::kAuto;
      } else if (value == "always") {
        options.color = ColorMode::kAlways;
      } else if (value == "never") {
        options.color = ColorMode::kNever;
      } else {
        return "--color takes auto, always or never, not " + std::string(value);
      }
    } else if (is_option(arg, "", "--from-bar") || is_option(arg, "", "--to-bar")) {
      const bool from = arg.starts_with("--from-bar");
      const std::string_view name = from ? "--from-bar" : "--to-bar";
      // One branch serves both options: `from` picks the name that is matched and the field that
      // is written.
      if (!option_value(argc, argv, i, "", name, value) ||
          !bar_number(value, from ? options.from_bar : options.to_bar)) {
        return std::string(name) + " needs a bar number (1 or more)";
      }
    } else {
      return "unknown option " + std::string(arg);
    }
  }
  // Done after the loop so that --format may stand before or after the -o it belongs to.
  for (std::size_t index : streams) {
    if (standard_output_format != nullptr) {
      options.outputs[index].format = standard_output_format->format;
    }
  }
  // A wrong instrument is a wrong command line, found before anything is read.
  if (!options.audio.instrument.empty() && !instrument_program(options.audio.instrument)) {
    return "unknown instrument " + options.audio.instrument +
           ": give a General MIDI program 1 to 128 or its name, such as flute or "
           "\"acoustic grand piano\"";
  }
  return check_together(options, format_name, standard_output_format, !streams.empty());
}

// Gives the program as counted from 1. A whole number outside 1 to 128 is refused at once; other
// text is looked up as a name, including text that merely starts with digits.
std::optional<int> instrument_program(std::string_view text) {
  int number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error == std::errc() && stop == end) {
    if (number >= 1 && number <= 128) return number;
    return std::nullopt;
  }
  const std::optional<std::uint8_t> program = general_midi_program(text);
  if (!program) return std::nullopt;
  // The table counts from 0: "acoustic grand piano" is 0 there and 1 here.
  return *program + 1;
}

// "song" becomes "song.NVS" and "a.b/song" becomes "a.b/song.NVS", while "song.txt" and "-" stay
// as they are.
std::string nvs2mid_source_name(std::string_view argument) {
  std::string name(argument);
  if (argument != kStandardStream && extension_start(argument) == std::string_view::npos) {
    name += ".NVS";
  }
  return name;
}

// Replaces the extension, or adds one where there is none, since substr() up to npos keeps the
// whole name. With ".mid", "tunes/song.NVS" gives "tunes/song.mid" and ".hidden" gives
// ".hidden.mid".
std::string nvs2mid_output_name(std::string_view source, std::string_view extension) {
  std::string name(source.substr(0, extension_start(source)));
  name += extension;
  return name;
}

}  // namespace nuvor
