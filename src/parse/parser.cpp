/*
 * Runs the reference engine for a traced parse whatever engine the caller asked for, and otherwise
 * the one that was chosen.
 */
#include "parse/parser.hpp"

#include <memory>

#include "parse/fast/fast_engine.hpp"
#include "parse/reference_engine.hpp"

namespace nuvor::parse {

int yyparse(Engine engine, bool trace, Scanner& scanner, ActionContext& actions, Console& console) {
  if (trace || engine == Engine::kReference) {
    return reference_parse(scanner, actions, console, trace);
  }
  FastEngine fast(scanner, actions, console);
  return fast.yyparse();
}

}  // namespace nuvor::parse
