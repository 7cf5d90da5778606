// The syntax-error message, the same from both engines.
#pragma once

#include <cstdint>

#include "output/console.hpp"

namespace nuvor::parse {

// Names the lookahead and the tokens `state` expects: its lookahead list in
// table order, continuations followed, without error actions and without
// the error token.
void report_syntax_error(Console& console, std::int16_t state, std::int16_t yychar);

}  // namespace nuvor::parse
