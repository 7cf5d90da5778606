// The syntax-error message, the same from both engines.
#pragma once

#include <cstdint>

#include "core/console.hpp"
#include "io/source_place.hpp"

namespace nuvor::parse {

// Names the lookahead and the tokens `state` expects: its lookahead list in
// table order, continuations followed, without error actions and without
// the error token. `open` is the bracket still open there, if any.
void report_syntax_error(Console& console, std::int16_t state, std::int16_t yychar,
                         OpenBracket open = {});

// The innermost chord, tuplet or rhythm list open on the stacks: `states`
// holds the state each of the `depth` entries was shifted from, `state` is
// the current state and `places` the entries' places. An entry is an
// opening bracket when the state it led to is one that shifting '(', '{'
// or '[' reaches.
OpenBracket innermost_open_bracket(const std::int16_t* states, int depth, int state,
                                   const SourcePlace* places);

}  // namespace nuvor::parse
