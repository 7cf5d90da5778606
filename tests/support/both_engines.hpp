// Every compile of the tests runs on both parse engines: the reference
// engine, which walks the tables as written, and the fast engine, whose
// derived lookups and straight paths must never drift from it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "compile/compile.hpp"
#include "core/fanout_sink.hpp"
#include "formats/json/json_events_writer.hpp"
#include "formats/listing/listing_writer.hpp"
#include "io/text_writer.hpp"

namespace nuvor::testing {

// A compile that keeps places: the listing, the events with their places
// as JSON lines, and the console text.
struct PlacedText {
  std::string listing;
  std::string events;
  std::string console;
  bool accepted = false;
};
inline PlacedText compile_placed(std::string_view source, const CompileSettings& settings = {},
                                 std::size_t piece = std::string_view::npos) {
  PlacedText result;
  StringSink listing_sink(result.listing);
  StringSink events_sink(result.events);
  StringSink console_sink(result.console);
  {
    TextWriter listing_out(listing_sink);
    TextWriter events_out(events_sink);
    TextWriter console_out(console_sink);
    EventPlace place;
    ListingWriter listing(listing_out);
    JsonEventsWriter events(events_out, settings.whole_ticks, place);
    FanoutSink both{&listing, &events};
    CompileSettings placed = settings;
    placed.event_place = &place;
    MemorySource pieces(source, piece);
    result.accepted = compile(pieces, both, console_out, placed);
  }
  return result;
}

// Whether two texts are the same; if not, where they first part, line and
// byte, with that line of each. gtest's own message would be a diff of the
// whole texts, which for two listings of some megabytes takes more memory
// than the machine has.
inline ::testing::AssertionResult same_text(std::string_view a, std::string_view b) {
  if (a == b) return ::testing::AssertionSuccess();
  const std::size_t shorter = std::min(a.size(), b.size());
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(shorter), b.begin()).first -
      a.begin());
  const std::size_t line_start = at == 0 ? 0 : a.rfind('\n', at - 1) + 1;  // npos + 1 is 0
  const auto line_of = [line_start](std::string_view text) {
    const std::size_t end = std::min(text.find('\n', line_start), line_start + 200);
    return std::string(text.substr(std::min(line_start, text.size()), end - line_start));
  };
  const auto line = std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
  return ::testing::AssertionFailure()
         << "the texts part at line " << line << " (byte " << at << "): \"" << line_of(a)
         << "\" against \"" << line_of(b) << "\"; " << a.size() << " bytes against " << b.size();
}

// Compiles on both engines, requires the same listing, console text and
// result of both, and gives the fast engine's.
inline CompiledText compile_both(std::string_view source, const CompileSettings& settings = {},
                                 std::size_t piece = std::string_view::npos) {
  CompileSettings fast = settings;
  fast.engine = Engine::kFast;
  CompileSettings reference = settings;
  reference.engine = Engine::kReference;
  CompiledText on_fast = compile_text(source, fast, piece);
  const CompiledText on_reference = compile_text(source, reference, piece);
  EXPECT_TRUE(same_text(on_fast.listing, on_reference.listing)) << "the engines' listings differ";
  EXPECT_TRUE(same_text(on_fast.console, on_reference.console))
      << "the engines' console texts differ";
  EXPECT_EQ(on_fast.accepted, on_reference.accepted) << "the engines' results differ";
  // Keeping places changes nothing else, and both engines give every event
  // the same places.
  const PlacedText placed_fast = compile_placed(source, fast, piece);
  const PlacedText placed_reference = compile_placed(source, reference, piece);
  EXPECT_TRUE(same_text(placed_fast.events, placed_reference.events))
      << "the engines' places differ";
  EXPECT_TRUE(same_text(placed_fast.listing, on_fast.listing))
      << "keeping places changes the listing";
  EXPECT_TRUE(same_text(placed_fast.console, on_fast.console))
      << "keeping places changes the console text";
  EXPECT_TRUE(same_text(placed_reference.listing, on_reference.listing));
  EXPECT_EQ(placed_fast.accepted, on_fast.accepted);
  return on_fast;
}

}  // namespace nuvor::testing
