// The kinds of file nvs2mid writes, one row each: the extensions that ask
// for it, the name `--format` takes, the name messages use, and how to tell
// from its first bytes that an existing file is one nvs2mid wrote (and so may
// be replaced without --force). Adding a format is one row here and one
// writer in nvs2mid's output stage.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/sound/sound_marks.hpp"

namespace nuvor {

enum class OutputFormat {
  kMidi,
  kPianoRoll,
  kMusicXml,
  kWav,
  kFlac,
  kOgg,
  kEvents,
  kPage,
  kPlayground
};

// The sound files, rendered from the MIDI track by the audio library.
inline bool is_audio(OutputFormat format) {
  return format == OutputFormat::kWav || format == OutputFormat::kFlac ||
         format == OutputFormat::kOgg;
}

struct OutputFormatInfo {
  OutputFormat format;
  std::string_view name;         // for --format: "midi"
  std::string_view description;  // for messages: "MIDI file"
  // Lower case, with the dot; "" unused. The longest that ends a file's
  // name names its format (".playground.html" before ".html").
  std::array<std::string_view, 2> extensions;
  // True when `head`, the first bytes of a file (at most kHeadBytes), is what
  // this program writes in this format.
  bool (*looks_like_ours)(std::string_view head);
};

// How much of an existing file the content checks look at.
inline constexpr std::size_t kHeadBytes = 512;

// The format a file name asks for by its extension (any case), or nullptr.
const OutputFormatInfo* format_for_file(std::string_view file_name);
// The format called `name` (as --format takes it), or nullptr.
const OutputFormatInfo* format_named(std::string_view name);
const OutputFormatInfo& format_info(OutputFormat format);
// ".mid, .midi, .svg, .html, .htm": for messages about an unknown extension.
std::string known_extensions();
// "midi, svg, html": for messages about an unknown --format.
std::string known_format_names();

}  // namespace nuvor
