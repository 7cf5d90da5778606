// Which engine parses a compile. Both give the same parse, listing and
// console text. The reference engine walks the parse tables as they are
// written; the fast engine drives the same parse through lookups derived
// from them. The trace is written by the reference engine only, so a traced
// compile runs there whatever is chosen.
#pragma once

#include <cstdint>

namespace nuvor {

enum class Engine : std::uint8_t { kFast, kReference };

}  // namespace nuvor
