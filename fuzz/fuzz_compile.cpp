// libFuzzer target: one compile of arbitrary bytes.
//
// Input layout: three header bytes, then the source.
//   byte 0, bit 0: the parser trace
//   byte 0, bit 1: the debug echo
//   byte 0, bit 2: start-up ticks from bytes 1 and 2 (little endian, 16-bit
//                  signed); otherwise 192, the value when "DEV" is not set
//   byte 0, bit 3: also check, with more compiles into memory, that the
//                  trace and the echo add only their own lines, that carriage
//                  returns anywhere change nothing, that nothing after a
//                  Ctrl-Z is read, and that the source read in pieces of
//                  1 to 16 bytes (bits 4 to 7, plus one) reads as one
// Inputs shorter than the header are compiled as they are, with defaults.
// Every compile runs on both parse engines, which must give the same
// listing, console text and result.
//
// The same events also go through the MusicXML writer.
//
// A crash, a sanitizer report, a failed check (a trap) or an input that runs
// past the time limit are the findings; the output itself is thrown away.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "compile/compile.hpp"
#include "compile/habit_finder.hpp"
#include "core/fanout_sink.hpp"
#include "formats/json/json_events_writer.hpp"
#include "formats/listing/listing_writer.hpp"
#include "formats/musicxml/musicxml_writer.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace {

constexpr std::size_t kHeaderSize = 3;

struct Input {
  nuvor::CompileSettings settings;
  bool cross_check = false;
  std::size_t piece = 1;
  std::string_view source;
};

Input split(const std::uint8_t* data, std::size_t size) {
  Input in;
  const char* bytes = reinterpret_cast<const char*>(data);
  if (size < kHeaderSize) {
    in.source = std::string_view(bytes, size);
    return in;
  }
  const std::uint8_t flags = data[0];
  in.settings.parser_trace = (flags & 1) != 0;
  in.settings.debug_echo = (flags & 2) != 0;
  if ((flags & 4) != 0) {
    in.settings.whole_ticks =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(data[1] | (data[2] << 8)));
  }
  in.cross_check = (flags & 8) != 0;
  in.piece = static_cast<std::size_t>(flags >> 4) + 1;
  in.source = std::string_view(bytes + kHeaderSize, size - kHeaderSize);
  return in;
}

// The console text without the lines whose start marks them as `kind`.
std::string without_lines(const std::string& console, bool (*is_kind)(std::string_view)) {
  std::string kept;
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t end = console.find('\n', start);
    end = end == std::string::npos ? console.size() : end + 1;
    const std::string_view line(console.data() + start, end - start);
    if (!is_kind(line)) kept.append(line);
    start = end;
  }
  return kept;
}

bool is_trace_line(std::string_view line) {
  return line.starts_with("[yydebug] ");
}

bool is_echo_line(std::string_view line) {
  for (std::string_view head : {"TONES (", "TONES {", "\tTONE {", "@VOLUME ", "@@VOLUME ",
                                "@DEFAULT LENGTH ", "@GATE ", "\tKEY ", "\tOCT "}) {
    if (line.starts_with(head)) return true;
  }
  return false;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_compile: %s\n", what);
  std::fflush(stderr);
  __builtin_trap();
}

// A compile that keeps places: its listing, and its events with their
// places as JSON lines.
struct Placed {
  std::string listing;
  std::string events;
};
Placed compile_placed(std::string_view source, const nuvor::CompileSettings& settings,
                      std::size_t piece) {
  Placed result;
  nuvor::StringSink listing_sink(result.listing);
  nuvor::StringSink events_sink(result.events);
  nuvor::NullSink console_sink;
  {
    nuvor::TextWriter listing_out(listing_sink);
    nuvor::TextWriter events_out(events_sink);
    nuvor::TextWriter console(console_sink);
    nuvor::EventPlace place;
    nuvor::ListingWriter listing(listing_out);
    nuvor::JsonEventsWriter events(events_out, settings.whole_ticks, place);
    nuvor::FanoutSink both{&listing, &events};
    nuvor::CompileSettings placed = settings;
    placed.event_place = &place;
    nuvor::MemorySource pieces(source, piece);
    nuvor::compile(pieces, both, console, placed);
  }
  return result;
}

// Compiles on the fast engine and on the reference engine and gives the
// fast engine's text; any difference between them is a finding.
nuvor::CompiledText compile_both(std::string_view source, const nuvor::CompileSettings& settings,
                                 std::size_t piece = std::string_view::npos) {
  nuvor::CompileSettings fast = settings;
  fast.engine = nuvor::Engine::kFast;
  nuvor::CompileSettings reference = settings;
  reference.engine = nuvor::Engine::kReference;
  nuvor::CompiledText on_fast = nuvor::compile_text(source, fast, piece);
  const nuvor::CompiledText on_reference = nuvor::compile_text(source, reference, piece);
  if (on_fast.listing != on_reference.listing) fail("the engines' listings differ");
  if (on_fast.console != on_reference.console) fail("the engines' console texts differ");
  if (on_fast.accepted != on_reference.accepted) fail("the engines' results differ");
  // Both engines give every event the same places, and keeping them changes
  // nothing else.
  const Placed placed_fast = compile_placed(source, fast, piece);
  if (placed_fast.events != compile_placed(source, reference, piece).events) {
    fail("the engines' places differ");
  }
  if (placed_fast.listing != on_fast.listing) fail("keeping places changed the listing");
  return on_fast;
}

// The hints for other notations' habits found in a source read `piece`
// bytes at a time, written out with their places, fixes and edits.
std::string hints_of(std::string_view source, std::size_t piece) {
  struct Collected final : nuvor::HintReceiver {
    std::string text;
    void found(nuvor::Hint&& hint) override {
      text += std::to_string(hint.at.line) + ":" + std::to_string(hint.at.column) + ":" +
              std::to_string(hint.length) + " " + hint.words + "|" + hint.fix + "|" +
              hint.replacement + "\n";
    }
  } collected;
  const nuvor::HintSwitches all;
  nuvor::HabitFinder finder(collected, all);
  for (std::size_t at = 0; at < source.size(); at += piece) {
    const std::string_view part = source.substr(at, piece);
    finder.feed(part.data(), part.size());
  }
  finder.finish();
  return collected.text;
}

// A compile with the hints beside it: its listing, which they never change.
std::string listing_with_hints(std::string_view source, const nuvor::CompileSettings& settings) {
  struct Quiet final : nuvor::Diagnostics {
    void warning(nuvor::DiagnosticId, nuvor::SourcePlace) override {}
    void syntax_error(nuvor::SourcePlace, std::string_view, std::span<const std::string_view>,
                      nuvor::OpenBracket) override {}
  } quiet;
  const nuvor::HintSwitches all;
  nuvor::CompileSettings hinted = settings;
  hinted.diagnostics = &quiet;
  hinted.hints = &all;
  nuvor::CompileSettings plain = settings;
  plain.diagnostics = &quiet;
  const std::string with = nuvor::compile_text(source, hinted).listing;
  if (with != nuvor::compile_text(source, plain).listing) fail("the hints changed the listing");
  return with;
}

// The trace and the echo only add lines of their own: the listing, the
// result and every other console line stay the same.
void cross_check(std::string_view source, std::int16_t whole_ticks, std::size_t piece) {
  nuvor::CompileSettings plain;
  plain.whole_ticks = whole_ticks;
  nuvor::CompileSettings traced = plain;
  traced.parser_trace = true;
  nuvor::CompileSettings echoed = plain;
  echoed.debug_echo = true;

  const nuvor::CompiledText base = compile_both(source, plain);
  const nuvor::CompiledText with_trace = compile_both(source, traced);
  const nuvor::CompiledText with_echo = compile_both(source, echoed);

  if (with_trace.listing != base.listing) fail("the trace changed the listing");
  if (with_trace.accepted != base.accepted) fail("the trace changed the parse result");
  if (without_lines(with_trace.console, is_trace_line) != base.console) {
    fail("the trace changed the other console lines");
  }
  if (base.console.find("[yydebug]") != std::string::npos) fail("a trace line without the trace");
  if (with_echo.listing != base.listing) fail("the echo changed the listing");
  if (with_echo.accepted != base.accepted) fail("the echo changed the parse result");
  if (without_lines(with_echo.console, is_echo_line) != base.console) {
    fail("the echo changed the other console lines");
  }

  // Carriage returns vanish wherever they stand, quoted text included.
  std::string with_returns;
  with_returns.reserve(source.size() * 2);
  for (char c : source) {
    with_returns += '\r';
    with_returns += c;
  }
  const nuvor::CompiledText returns = compile_both(with_returns, plain);
  if (returns.listing != base.listing || returns.console != base.console ||
      returns.accepted != base.accepted) {
    fail("carriage returns changed the result");
  }

  // How the source arrives changes nothing.
  const nuvor::CompiledText in_pieces = compile_both(source, plain, piece);
  if (in_pieces.listing != base.listing || in_pieces.console != base.console ||
      in_pieces.accepted != base.accepted) {
    fail("reading the source in pieces changed the result");
  }

  // A Ctrl-Z ends the input for good: what follows it is never read.
  std::string cut(source);
  cut += '\x1a';
  cut += source;
  const nuvor::CompiledText after_cut = compile_both(cut, plain);
  if (after_cut.listing != base.listing || after_cut.console != base.console ||
      after_cut.accepted != base.accepted) {
    fail("text after a Ctrl-Z changed the result");
  }

  // The hints read the source as the compile does: in pieces, with carriage
  // returns anywhere or something after a Ctrl-Z, they are the same.
  const std::string hints = hints_of(source, source.size() + 1);
  if (hints_of(source, piece) != hints) fail("reading in pieces changed the hints");
  if (hints_of(with_returns, piece) != hints) fail("carriage returns changed the hints");
  if (hints_of(cut, piece) != hints) fail("text after a Ctrl-Z changed the hints");
  listing_with_hints(source, plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = split(data, size);

  nuvor::NullSink listing_bytes;
  nuvor::NullSink console_bytes;
  nuvor::TextWriter listing_text(listing_bytes);
  nuvor::TextWriter console(console_bytes);
  nuvor::ListingWriter listing(listing_text);
  // The score writer takes the same events: hostile pieces must leave it
  // sound too.
  nuvor::NullSink score_bytes;
  nuvor::MusicXmlSettings score_settings;
  score_settings.whole_ticks = in.settings.whole_ticks;
  auto score = std::make_unique<nuvor::MusicXmlWriter>(score_bytes, console, score_settings);
  nuvor::FanoutSink both{&listing, score.get()};
  nuvor::compile(in.source, both, console, in.settings);
  score->finish();
  listing_text.flush();
  console.flush();

  // The same source on both engines, which must agree.
  compile_both(in.source, in.settings);

  if (in.cross_check) cross_check(in.source, in.settings.whole_ticks, in.piece);
  return 0;
}
