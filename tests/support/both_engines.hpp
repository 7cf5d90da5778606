// Every compile of the tests runs on both parse engines: the reference
// engine, which walks the tables as written, and the fast engine, whose
// derived lookups and straight paths must never drift from it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

#include "driver/compile.hpp"

namespace nuvor::testing {

// Compiles on both engines, requires the same listing, console text and
// result of both, and gives the fast engine's.
inline CompiledText compile_both(std::string_view source, const CompileSettings& settings = {},
                                 std::size_t piece = std::string_view::npos) {
  CompileSettings fast = settings;
  fast.engine = parse::Engine::kFast;
  CompileSettings reference = settings;
  reference.engine = parse::Engine::kReference;
  CompiledText on_fast = compile_text(source, fast, piece);
  const CompiledText on_reference = compile_text(source, reference, piece);
  EXPECT_EQ(on_fast.listing, on_reference.listing) << "the engines' listings differ";
  EXPECT_EQ(on_fast.console, on_reference.console) << "the engines' console texts differ";
  EXPECT_EQ(on_fast.accepted, on_reference.accepted) << "the engines' results differ";
  return on_fast;
}

}  // namespace nuvor::testing
