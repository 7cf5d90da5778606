// A piece compiled straight into MusicXML in memory, for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compile/compile.hpp"
#include "formats/musicxml/musicxml_writer.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor::testing {

// Compiles a source with a MusicXML writer as its output and gathers the score and the warnings in
// two strings; the console text is dropped.
struct MusicXmlText {
  std::string document;
  std::string warnings;
};

inline MusicXmlText musicxml_of(std::string_view source, std::int16_t whole_ticks = 192) {
  MusicXmlText result;
  StringSink document(result.document);
  StringSink warnings(result.warnings);
  std::string console;
  StringSink console_sink(console);
  {
    // This block ends the writers before the strings beneath their sinks are returned.
    TextWriter warning_text(warnings);
    TextWriter console_text(console_sink);
    MusicXmlSettings settings;
    settings.whole_ticks = whole_ticks;
    auto writer = std::make_unique<MusicXmlWriter>(document, warning_text, settings);
    CompileSettings compile_settings;
    // The same value as the score writer's, so that both count time on one scale.
    compile_settings.whole_ticks = whole_ticks;
    compile(source, *writer, console_text, compile_settings);
    writer->finish();
  }
  return result;
}

}  // namespace nuvor::testing
