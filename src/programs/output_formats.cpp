/*
 * Holds the table that ties each output format to its names, its extensions and a check on the
 * first bytes of an existing file, and answers lookups in it. A row is found by file name, by
 * format name or by enumerator; its looks_like_ours then tells whether a file already there was
 * written by this program. The checks see only the head of a file, so a mark has to lie within the
 * first kHeadBytes to be recognised. The table is constant, and lookups return pointers or
 * references into it that stay valid for the whole run.
 */
#include "programs/output_formats.hpp"

#include <algorithm>
#include <cctype>

#include "formats/json/json_events_writer.hpp"
#include "formats/midi/midi_mark.hpp"
#include "formats/musicxml/musicxml_writer.hpp"
#include "formats/page/page_writer.hpp"
#include "formats/roll/piano_roll_writer.hpp"
#include "formats/sound/sound_marks.hpp"
#include "programs/playground_page.hpp"

namespace nuvor {

namespace {

// The MIDI writer's files begin with nvs2mid's mark.
bool looks_like_our_midi(std::string_view head) {
  return carries_midi_mark(head);
}

// The mark must be the whole second line, straight after the XML declaration: a file that holds it
// further down, or with more text beside it, doesn't match. A head without a line feed is refused,
// and so is an empty one.
bool looks_like_our_piano_roll(std::string_view head) {
  const std::size_t first_line_end = head.find('\n');
  if (first_line_end == std::string_view::npos || !head.starts_with("<?xml")) return false;
  std::string_view second_line = head.substr(first_line_end + 1);
  second_line = second_line.substr(0, second_line.find('\n'));
  // The cut at the line feed leaves the carriage return of a CR LF ending on the line, which would
  // spoil the exact comparison.
  if (second_line.ends_with('\r')) second_line.remove_suffix(1);
  return second_line == kPianoRollMark;
}

// A MusicXML document whose head names this program as its encoder.
bool looks_like_our_musicxml(std::string_view head) {
  return head.starts_with("<?xml") && head.find(kMusicXmlMark) != std::string_view::npos;
}

bool looks_like_our_wav(std::string_view head) {
  return is_our_wav(head);
}

bool looks_like_our_flac(std::string_view head) {
  return is_our_flac(head);
}

bool looks_like_our_ogg(std::string_view head) {
  return is_our_ogg(head);
}

bool looks_like_our_events(std::string_view head) {
  return head.starts_with(kJsonEventsMark);
}

bool looks_like_our_page(std::string_view head) {
  const std::size_t first_line_end = head.find('\n');
  if (first_line_end == std::string_view::npos || !head.starts_with("<!DOCTYPE html>"))
    return false;
  std::string_view second_line = head.substr(first_line_end + 1);
  second_line = second_line.substr(0, second_line.find('\n'));
  if (second_line.ends_with('\r')) second_line.remove_suffix(1);
  return second_line == kPageMark;
}

bool looks_like_our_playground(std::string_view head) {
  const std::size_t first_line_end = head.find('\n');
  if (first_line_end == std::string_view::npos || !head.starts_with("<!DOCTYPE html>"))
    return false;
  std::string_view second_line = head.substr(first_line_end + 1);
  second_line = second_line.substr(0, second_line.find('\n'));
  return second_line == kPlaygroundMark;
}

constexpr OutputFormatInfo kFormats[] = {
    {OutputFormat::kMidi, "midi", "MIDI file", {".mid", ".midi"}, &looks_like_our_midi},
    {OutputFormat::kPianoRoll, "svg", "piano roll", {".svg", ""}, &looks_like_our_piano_roll},
    {OutputFormat::kMusicXml,
     "musicxml",
     "MusicXML score",
     {".musicxml", ""},
     &looks_like_our_musicxml},
    {OutputFormat::kWav, "wav", "WAV sound file", {".wav", ""}, &looks_like_our_wav},
    {OutputFormat::kFlac, "flac", "FLAC sound file", {".flac", ""}, &looks_like_our_flac},
    {OutputFormat::kOgg, "ogg", "Ogg Vorbis sound file", {".ogg", ""}, &looks_like_our_ogg},
    {OutputFormat::kEvents, "json", "event list", {".json", ""}, &looks_like_our_events},
    {OutputFormat::kPage, "html", "page", {".html", ".htm"}, &looks_like_our_page},
    {OutputFormat::kPlayground,
     "playground",
     "playground page",
     {".playground.html", ""},
     &looks_like_our_playground},
};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has. The casts matter too: std::tolower is undefined for a negative char, which a byte of
  // a UTF-8 name can be.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

const OutputFormatInfo* format_for_file(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const OutputFormatInfo* found = nullptr;
  std::size_t found_length = 0;
  // Every row is tried, and a match replaces the last only when its extension is longer, so the
  // order of rows doesn't matter. "Take.PLAYGROUND.HTML" first matches ".html" (5 characters),
  // then ".playground.html" (16), and is a playground. A file called just ".playground.html" fails
  // the longer one and is a page.
  for (const OutputFormatInfo& info : kFormats) {
    for (std::string_view known : info.extensions) {
      // The name must hold more than the extension: ".mid" alone is no MIDI file.
      if (known.empty() || base.size() <= known.size() || known.size() <= found_length) continue;
      if (equal_ignoring_case(base.substr(base.size() - known.size()), known)) {
        found = &info;
        found_length = known.size();
      }
    }
  }
  return found;
}

const OutputFormatInfo* format_named(std::string_view name) {
  for (const OutputFormatInfo& info : kFormats) {
    if (equal_ignoring_case(name, info.name)) return &info;
  }
  return nullptr;
}

const OutputFormatInfo& format_info(OutputFormat format) {
  for (const OutputFormatInfo& info : kFormats) {
    if (info.format == format) return info;
  }
  return kFormats[0];  // every enumerator has its row
}

std::string known_extensions() {
  std::string list;
  for (const OutputFormatInfo& info : kFormats) {
    for (std::string_view known : info.extensions) {
      // An unused second slot would otherwise put an empty item between two commas.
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

}  // namespace nuvor
