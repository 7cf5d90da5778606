/*
 * Builds the whole text in memory and returns it, leaving the writing to the caller. Names and
 * sources pass through word(), so that none can break its line or split in two.
 */
#include "formats/midi_import/piece_writer.hpp"

#include "core/general_midi.hpp"

namespace nuvor::import {

namespace {

// A word of the piece file: quoted when it holds blanks or signs the
// reader would take apart (a quote cannot be quoted: it becomes ').
std::string word(std::string_view text) {
  std::string kept;
  // An empty text becomes "", so that the key before it still has a value.
  bool quote = text.empty();
  for (char c : text) {
    if (c == '"') c = '\'';
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (c == ' ' || c == '#' || c == '=' || c == '\'') quote = true;
    kept += c;
  }
  return quote ? '"' + kept + '"' : kept;
}

}  // namespace

std::string piece_file_text(std::string_view from, std::string_view piece_name,
                            std::span<const PartInfo> parts, std::span<const std::string> sources) {
  std::string text(kPieceMark);
  text += " from ";
  for (char c : from) text += c == '\n' ? ' ' : c;
  text += "\n";
  if (!piece_name.empty()) text += "piece " + word(piece_name) + "\n";
  text += "\n";
  // Parts and sources are read at the same index: sources must hold at least as many entries.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const PartInfo& part = parts[i];
    text += "part " + word(sources[i]) + "  name=" + word(part.name);
    if (part.drums) {
      text += "  drums";
    } else {
      const int program = part.program < 0 ? 0 : part.program;
      text += "  instrument=" + word(general_midi_name(static_cast<std::uint8_t>(program)));
      // Counted from 0 in PartInfo and from 1 in the file: 9 gives channel=10.
      text += "  channel=" + std::to_string(part.channel + 1);
    }
    // A negative volume or pan leaves its key out; 0 is written.
    if (part.volume >= 0) text += "  volume=" + std::to_string(part.volume);
    if (part.pan >= 0) text += "  pan=" + std::to_string(part.pan);
    text += "\n";
  }
  return text;
}

}  // namespace nuvor::import
