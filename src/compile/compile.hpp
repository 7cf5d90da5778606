// One compile is one call: a source in, listing events and console text out.
// Everything the compile changes lives inside the call, so any number of
// compiles can run one after another (or side by side) in one process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/diagnostics.hpp"
#include "core/engine.hpp"
#include "core/event_sink.hpp"
#include "io/byte_io.hpp"
#include "io/source_place.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

struct CompileSettings {
  // Ticks per whole note at start ("DEV"); 192 when it is not set.
  std::int16_t whole_ticks = 192;
  // The parser trace: one line per shift, reduction and recovery step.
  bool parser_trace = false;
  // The debug echo of pending tones and lengths ("DBG" present).
  bool debug_echo = false;
  // Which engine parses. Both give the same listing and console text; a
  // traced compile always runs the reference engine, which writes the trace.
  Engine engine = Engine::kFast;
  // Where warnings and syntax errors go instead of the console text in the
  // listing compiler's formats; nullptr for those formats. Not owned.
  Diagnostics* diagnostics = nullptr;
  // Where the place of each event is left just before the event goes to the
  // sinks, and where reports get their columns; nullptr keeps no places
  // (and costs nothing). Not owned.
  EventPlace* event_place = nullptr;
  // Which hints for habits from other notations go to `diagnostics` beside
  // the compile's own reports ("Bb" for B flat, "% a comment"); nullptr
  // gives none, as the listing compiler gives none. Not owned.
  const HintSwitches* hints = nullptr;
};

// Parses the whole source. Listing content goes to `listing`; warnings,
// syntax errors, the trace and the echo go to `console`. Returns true when
// the source was accepted, false when error recovery gave up. The caller
// flushes the writers.
bool compile(ByteSource& source, EventSink& listing, TextWriter& console,
             const CompileSettings& settings);

// The same from bytes in memory.
bool compile(std::string_view source, EventSink& listing, TextWriter& console,
             const CompileSettings& settings);

// For tests and tools: the listing and the console as the files would hold
// them (line feeds already stored as carriage return and line feed). The
// source is handed over at most `piece` bytes per read, so that tests can
// cut it anywhere.
struct CompiledText {
  std::string listing;
  std::string console;
  bool accepted = false;
};
CompiledText compile_text(std::string_view source, const CompileSettings& settings = {},
                          std::size_t piece = std::string_view::npos);

}  // namespace nuvor
