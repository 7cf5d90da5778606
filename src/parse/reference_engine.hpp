// The parse exactly as the tables read: every step walks a state's list of
// action pairs and the goto lists as they are written. The trace runs here.
#pragma once

#include "core/console.hpp"
#include "scan/scanner.hpp"
#include "score/actions.hpp"

namespace nuvor::parse {

// 0 when the source was accepted, 1 when the parse gave up.
int reference_parse(Scanner& scanner, ActionContext& actions, Console& console, bool trace);

}  // namespace nuvor::parse
