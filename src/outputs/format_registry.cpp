/*
 * Keeps one constant table of output formats and answers every question about them from it. A
 * format is found by file extension or by name with a walk over the rows, or by enumerator with a
 * direct index, which a compile-time check on the row order makes possible. The lists of names and
 * extensions for messages are built from the same rows, so a new row shows up in them by itself.
 */
#include "outputs/format_registry.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "formats/json/events_file_writer.hpp"
#include "formats/midi/midi_file_writer.hpp"
#include "formats/musicxml/musicxml_file_writer.hpp"
#include "formats/page/page_file_writer.hpp"
#include "formats/playground/playground_file_writer.hpp"
#include "formats/roll/piano_roll_file_writer.hpp"
#include "formats/sound/sound_file_writer.hpp"

namespace nuvor {

namespace {

// What each kind of writer needs, named for the rows below.
struct Needs {
  // A need left out of an initializer stays false, so each constant below names only what its
  // formats ask for.
  bool places = false;
  bool source_text = false;
  bool synthesiser = false;
  bool midi_track = false;
  bool sound_beside = false;
};
constexpr Needs kEventsOnly{};
constexpr Needs kTrack{.midi_track = true};
constexpr Needs kPlaces{.places = true};
constexpr Needs kSound{.synthesiser = true, .midi_track = true};
constexpr Needs kSourceText{.source_text = true};
constexpr Needs kPageNeeds{.places = true, .source_text = true, .sound_beside = true};

// Takes the needs as one named value, so that a table row does not hold five bare true or false
// values that are easy to swap.
constexpr OutputFormatInfo row(OutputFormat format, std::string_view name,
                               std::array<std::string_view, 2> extensions, FileMark mark,
                               Needs needs, MakeSourceWriter for_source, WritePiece for_piece) {
  // These values fill OutputFormatInfo by position. The five needs are all bool, so a changed
  // order here or in the struct would still compile and mix them up.
  return {format,
          name,
          extensions,
          mark,
          needs.places,
          needs.source_text,
          needs.synthesiser,
          needs.midi_track,
          needs.sound_beside,
          for_source,
          for_piece};
}

// In the enum's order: format_info() finds a row by its place.
constexpr OutputFormatInfo kFormats[] = {
    row(OutputFormat::kMidi, "midi", {".mid", ".midi"}, kMidiFileMark, kTrack,
        &make_midi_file_writer, &write_piece_midi_output),
    row(OutputFormat::kPianoRoll, "svg", {".svg", ""}, kPianoRollFileMark, kPlaces,
        &make_piano_roll_file_writer, &write_piece_roll_output),
    // The score's warnings, made as it is written at the end, name places.
    row(OutputFormat::kMusicXml, "musicxml", {".musicxml", ""}, kMusicXmlFileMark, kPlaces,
        &make_musicxml_file_writer, &write_piece_score_output),
    row(OutputFormat::kWav, "wav", {".wav", ""}, kWavFileMark, kSound, &make_wav_file_writer,
        &write_piece_wav_output),
    row(OutputFormat::kFlac, "flac", {".flac", ""}, kFlacFileMark, kSound, &make_flac_file_writer,
        &write_piece_flac_output),
    row(OutputFormat::kOgg, "ogg", {".ogg", ""}, kOggFileMark, kSound, &make_ogg_file_writer,
        &write_piece_ogg_output),
    row(OutputFormat::kEvents, "json", {".json", ""}, kEventsFileMark, kPlaces,
        &make_events_file_writer, &write_piece_events_output),
    row(OutputFormat::kPage, "html", {".html", ".htm"}, kPageFileMark, kPageNeeds,
        &make_page_file_writer, &write_piece_page_output),
    // Chosen over the page by its longer extension.
    row(OutputFormat::kPlayground, "playground", {".playground.html", ""}, kPlaygroundFileMark,
        kSourceText, &make_playground_file_writer, nullptr),
};

// Runs at compile time: a row whose enumerator differs from its index stops the build, where
// format_info would otherwise return the wrong format.
constexpr bool rows_in_enum_order() {
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    if (static_cast<std::size_t>(kFormats[i].format) != i) return false;
  }
  return true;
}
static_assert(rows_in_enum_order(), "the formats' rows follow the order of OutputFormat");

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter because std::tolower is undefined for negative char values.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The table lives as long as the program, so the span and the row pointers returned below stay
// valid.
std::span<const OutputFormatInfo> output_formats() {
  return kFormats;
}

const OutputFormatInfo* format_for_file(std::string_view file_name) {
  // Only the part after the last slash counts, so the dot in "take.mid/song" does not make that
  // file a MIDI file.
  const std::size_t slash = file_name.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  // The longest extension that ends the name chooses (".playground.html"
  // before ".html"); the name must hold more than the extension: ".mid"
  // alone is no MIDI file.
  const OutputFormatInfo* found = nullptr;
  std::size_t found_length = 0;
  for (const OutputFormatInfo& info : kFormats) {
    for (std::string_view known : info.extensions) {
      // "song.playground.html" first matches ".html" with length 5, then ".playground.html" with
      // length 16 replaces it. An equal length does not replace, so the earlier row wins. The size
      // test also keeps the substr below from starting before the name.
      if (known.empty() || base.size() <= known.size() || known.size() <= found_length) continue;
      if (equal_ignoring_case(base.substr(base.size() - known.size()), known)) {
        found = &info;
        found_length = known.size();
      }
    }
  }
  return found;
}

// The whole name must match, in any case; an extension such as ".mid" is not a name.
const OutputFormatInfo* format_named(std::string_view name) {
  for (const OutputFormatInfo& info : kFormats) {
    if (equal_ignoring_case(name, info.name)) return &info;
  }
  return nullptr;
}

// There is no range check: the value must be an enumerator that has a row.
const OutputFormatInfo& format_info(OutputFormat format) {
  return kFormats[static_cast<std::size_t>(format)];
}

const OutputFormatInfo& page_sound_format() {
  return format_info(OutputFormat::kOgg);
}

std::string known_extensions() {
  std::string list;
  for (const OutputFormatInfo& info : kFormats) {
    for (std::string_view known : info.extensions) {
      // An unused slot would otherwise leave a stray separator in the list.
      if (known.empty()) continue;
      if (!list.empty()) list += ", ";
      list += known;
    }
  }
  return list;
}

std::string known_format_names() {
  std::string list;
  for (const OutputFormatInfo& info : kFormats) {
    if (!list.empty()) list += ", ";
    list += info.name;
  }
  return list;
}

// A row without a writer for pieces marks a format made from one source only. In this table that
// is the playground row alone, so the result is a single phrase without a separator.
std::string one_source_formats_in_words() {
  std::vector<std::string> named;
  for (const OutputFormatInfo& info : kFormats) {
    if (info.for_piece != nullptr) continue;
    // front() must not be called on an empty view, so an empty description counts as a space and
    // takes "a".
    const char first = info.description().empty() ? ' ' : info.description().front();
    named.push_back(
        (std::string_view("aeiou").find(first) != std::string_view::npos ? "an " : "a ") +
        std::string(info.description()));
  }
  // "an event list, a page or a playground page"
  std::string words;
  for (std::size_t i = 0; i < named.size(); ++i) {
    // The last phrase is joined with "or", those before it with commas: of three, the second
    // follows ", " and the third " or ".
    if (i > 0) words += i + 1 == named.size() ? " or " : ", ";
    words += named[i];
  }
  return words;
}

}  // namespace nuvor
