// Every compile of the tests runs on both parse engines: the reference
// engine, which walks the tables as written, and the fast engine, whose
// derived lookups and straight paths must never drift from it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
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
  EXPECT_EQ(on_fast.listing, on_reference.listing) << "the engines' listings differ";
  EXPECT_EQ(on_fast.console, on_reference.console) << "the engines' console texts differ";
  EXPECT_EQ(on_fast.accepted, on_reference.accepted) << "the engines' results differ";
  // Keeping places changes nothing else, and both engines give every event
  // the same places.
  const PlacedText placed_fast = compile_placed(source, fast, piece);
  const PlacedText placed_reference = compile_placed(source, reference, piece);
  EXPECT_EQ(placed_fast.events, placed_reference.events) << "the engines' places differ";
  EXPECT_EQ(placed_fast.listing, on_fast.listing) << "keeping places changes the listing";
  EXPECT_EQ(placed_fast.console, on_fast.console) << "keeping places changes the console text";
  EXPECT_EQ(placed_reference.listing, on_reference.listing);
  EXPECT_EQ(placed_fast.accepted, on_fast.accepted);
  return on_fast;
}

}  // namespace nuvor::testing
