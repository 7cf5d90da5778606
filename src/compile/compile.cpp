/*
 * Runs one compile from source bytes to listing events and console text. The reader feeds the
 * scanner, and the parser pulls tokens from it and works on the score through the action context.
 * When hints are wanted, the source and the diagnostics are wrapped first and the same compile is
 * entered again with hints off. The overloads for text in memory end up in the same function.
 */
#include "compile/compile.hpp"

#include <memory>

#include "compile/habit_hints.hpp"
#include "core/console.hpp"
#include "core/debug_echo.hpp"
#include "formats/listing/listing_writer.hpp"
#include "io/text_reader.hpp"
#include "parse/parser.hpp"
#include "scan/scanner.hpp"
#include "score/actions.hpp"
#include "score/score_state.hpp"

namespace nuvor {

namespace {

// Everything one compile owns. The stream buffers make it large, so it
// lives on the heap, once per compile.
struct Compilation {
  // Members are built in the order they are declared: the scanner needs the reader, the console
  // the scanner's line number, and the actions the console. Keep that order when adding members.
  Compilation(ByteSource& source, EventSink& listing, TextWriter& console_out,
              const CompileSettings& settings)
      : reader(source),
        scanner(reader, listing, console_out, settings.diagnostics),
        console(console_out, scanner.lineno(), settings.diagnostics),
        actions{ScoreState(settings.whole_ticks),
                listing,
                console,
                DebugEcho(console_out, settings.debug_echo),
                nullptr,
                0,
                nullptr,
                {},
                nullptr},
        engine(settings.engine),
        trace(settings.parser_trace) {
    if (settings.event_place != nullptr) {
      actions.event_place = settings.event_place;
      scanner.keep_places(settings.event_place);
      // The console keeps a pointer into this same object, so a Compilation must stay where it was
      // built.
      console.follow(&actions.rule_place);
    }
  }

  TextReader reader;
  Scanner scanner;
  Console console;
  ActionContext actions;
  Engine engine;
  bool trace;
};

// The compile with the hints beside it: the finder reads what the compile
// reads, and its hints join the compile's reports in the source's order.
bool compile_with_hints(ByteSource& source, EventSink& listing, TextWriter& console,
                        const CompileSettings& settings) {
  auto order = std::make_unique<HintsInOrder>(*settings.diagnostics);
  auto finder = std::make_unique<HabitFinder>(*order, *settings.hints);
  // Bytes pass through this wrapper to both the finder and the compile, so the source is read only
  // once.
  HintingSource read(source, *finder);
  CompileSettings inner = settings;
  inner.diagnostics = order.get();
  // Without this the inner call would come back here without end.
  inner.hints = nullptr;
  const bool accepted = compile(read, listing, console, inner);
  // Comes after the parse, since it needs to know whether the source was accepted.
  order->finish(accepted);
  return accepted;
}

}  // namespace

bool compile(ByteSource& source, EventSink& listing, TextWriter& console,
             const CompileSettings& settings) {
  // Both pointers are dereferenced on the hint path; hints without diagnostics have nowhere to go
  // and are left out.
  if (settings.hints != nullptr && settings.diagnostics != nullptr) {
    return compile_with_hints(source, listing, console, settings);
  }
  auto compilation = std::make_unique<Compilation>(source, listing, console, settings);
  Compilation& c = *compilation;
  // yyparse returns 0 when it accepts the source.
  return parse::yyparse(c.engine, c.trace, c.scanner, c.actions, c.console) == 0;
}

bool compile(std::string_view source, EventSink& listing, TextWriter& console,
             const CompileSettings& settings) {
  MemorySource memory(source);
  return compile(memory, listing, console, settings);
}

CompiledText compile_text(std::string_view source, const CompileSettings& settings,
                          std::size_t piece) {
  CompiledText result;
  StringSink listing_sink(result.listing);
  StringSink console_sink(result.console);
  {
    // The writers live only in this block, so they are gone before the result is returned; nothing
    // here flushes them by hand. The sinks outside write into the result's own strings and must
    // outlive them.
    TextWriter listing_out(listing_sink);
    TextWriter console_out(console_sink);
    ListingWriter listing(listing_out);
    MemorySource pieces(source, piece);
    result.accepted = compile(pieces, listing, console_out, settings);
  }
  return result;
}

}  // namespace nuvor
