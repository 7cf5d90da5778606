// The parse of a whole source: pulls tokens from the scanner, runs the
// action of every rule it reduces, reports syntax errors and recovers from
// them through the error token, and writes the trace when asked.
#pragma once

#include <cstdint>

#include "core/console.hpp"
#include "core/engine.hpp"
#include "scan/scanner.hpp"
#include "score/actions.hpp"

namespace nuvor::parse {

// The engines (core/engine.hpp): the reference engine is
// parse/reference_engine.cpp, the fast engine parse/fast/.
using Engine = nuvor::Engine;

// 0 when the source was accepted, 1 when the parse gave up. Runs once per
// compile.
int yyparse(Engine engine, bool trace, Scanner& scanner, ActionContext& actions, Console& console);

}  // namespace nuvor::parse
