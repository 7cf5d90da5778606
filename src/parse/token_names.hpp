// Printable names of tokens, for syntax errors and the trace.
#pragma once

#include <cstdint>
#include <string_view>

namespace nuvor::parse {

// "EOF", "error", "TONE", "OCT", "DIGIT" for the named tokens; any other
// code is named by its one character. The view stays valid for the run.
std::string_view yytokname(std::int16_t token);

}  // namespace nuvor::parse
