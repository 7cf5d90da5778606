// The kinds of file nvs2mid writes, one row each: everything nvs2mid knows
// about a format. Its name for --format, the extensions that ask for it, how
// a file it wrote is told (so it may be replaced without --force), what its
// writer needs from the compile, and its writers: one for a single source
// and, when it takes one, one for a piece of several parts.
//
// Adding a format is one folder under formats/ with its writer, one
// enumerator and one row here (and a piece's writer in piece/piece_writers
// when it takes a piece). tests/format_registry_test.cpp says what a new row
// lacks.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "formats/format_writer.hpp"
#include "io/output_file.hpp"
#include "piece/piece_writers.hpp"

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
  kPlayground,
};

struct OutputFormatInfo {
  OutputFormat format;
  std::string_view name;                       // for --format: "midi"
  std::array<std::string_view, 2> extensions;  // lower case, with the dot; "" unused
  FileMark mark;                               // "MIDI file", and how one nvs2mid wrote is told

  // What the writer needs. `places`: where each event stands in the source
  // (the compile keeps them only when an output shows them). `source_text`:
  // the source's text as the compile read it. `synthesiser`: a General MIDI
  // synthesiser, made before any file is opened. `midi_track`: it writes
  // the MIDI track, whose warnings are said once for all such outputs.
  // `sound_beside`: it plays a sound file written with it or beside it.
  bool places = false;
  bool source_text = false;
  bool synthesiser = false;
  bool midi_track = false;
  bool sound_beside = false;

  MakeSourceWriter for_source;
  WritePiece for_piece;  // nullptr: written from one source only

  std::string_view description() const { return mark.description; }
  // True when `head`, the first bytes of a file (at most kHeadBytes), is what
  // this program writes in this format.
  bool looks_like_ours(std::string_view head) const { return mark.looks_like_ours(head); }
};

// What a source is written as when no output is named: beside it, with the
// first of this format's extensions.
inline constexpr OutputFormat kDefaultFormat = OutputFormat::kMidi;

// Every row, in the order messages list them.
std::span<const OutputFormatInfo> output_formats();

// The format a file name asks for by its extension (any case), or nullptr.
const OutputFormatInfo* format_for_file(std::string_view file_name);
// The format called `name` (as --format takes it), or nullptr.
const OutputFormatInfo* format_named(std::string_view name);
const OutputFormatInfo& format_info(OutputFormat format);
// The sound file a page plays when none is written with it: its format.
const OutputFormatInfo& page_sound_format();
// ".mid, .midi, .svg, .html, .htm": for messages about an unknown extension.
std::string known_extensions();
// "midi, svg, html": for messages about an unknown --format.
std::string known_format_names();
// "an event list, a page or a playground page": the formats written from
// one source only.
std::string one_source_formats_in_words();

}  // namespace nuvor
