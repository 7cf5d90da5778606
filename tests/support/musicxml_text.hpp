// A piece compiled straight into MusicXML in memory, for the tests: first
// surveyed, as nvs2mid does, then written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compile/compile.hpp"
#include "formats/midi/midi_writer.hpp"
#include "formats/musicxml/musicxml_writer.hpp"
#include "formats/musicxml/score_survey.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor::testing {

struct MusicXmlText {
  std::string document;
  std::string warnings;
};

inline MusicXmlText musicxml_of(std::string_view source, std::int16_t whole_ticks = 192,
                                MusicXmlSettings settings = {}) {
  MusicXmlText result;
  StringSink document(result.document);
  StringSink warnings(result.warnings);
  std::string console;
  StringSink console_sink(console);
  {
    TextWriter warning_text(warnings);
    TextWriter console_text(console_sink);
    CompileSettings compile_settings;
    compile_settings.whole_ticks = whole_ticks;
    const MidiTiming timing = midi_timing(whole_ticks);
    auto survey = std::make_unique<musicxml::ScoreSurvey>(timing.ticks_per_quarter, timing.scale,
                                                          settings.transpose);
    compile(source, *survey, console_text, compile_settings);
    settings.whole_ticks = whole_ticks;
    settings.tuplet_factor = survey->tuplet_factor();
    if (survey->has_notes()) {
      settings.lowest = survey->lowest();
      settings.highest = survey->highest();
    }
    if (settings.instrument.drums) settings.instrument.drums_played = survey->notes_played();
    auto writer = std::make_unique<MusicXmlWriter>(document, warning_text, settings);
    compile(source, *writer, console_text, compile_settings);
    writer->finish();
  }
  return result;
}

}  // namespace nuvor::testing
