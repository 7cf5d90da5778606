// The parse of a whole source: pulls tokens from the scanner, runs the
// action of every rule it reduces, reports syntax errors and recovers from
// them through the error token, and writes the trace when asked.
#pragma once

#include <cstdint>

#include "core/console.hpp"
#include "scan/scanner.hpp"
#include "score/actions.hpp"

namespace nuvor::parse {

// Two engines give the same parse. The reference engine walks the tables as
// they are written (parse/reference_engine.cpp); the fast engine drives the
// same parse through lookups derived from them (parse/fast/). The trace is
// written by the reference engine only, so a traced parse runs there.
enum class Engine : std::uint8_t { kFast, kReference };

// 0 when the source was accepted, 1 when the parse gave up. Runs once per
// compile.
int yyparse(Engine engine, bool trace, Scanner& scanner, ActionContext& actions, Console& console);

}  // namespace nuvor::parse
