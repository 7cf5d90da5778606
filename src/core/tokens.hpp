// The token numbers the scanner hands the parser: every token that is not
// named here is its character code. They sit below both, so the scanner
// needs nothing of the parse tables.
#pragma once

#include <cstdint>

namespace nuvor::parse {

// Named tokens; every other token is its character code.
inline constexpr std::int16_t kEof = 257;
inline constexpr std::int16_t kError = 258;
inline constexpr std::int16_t kTone = 259;
inline constexpr std::int16_t kOct = 260;  // declared, never produced
inline constexpr std::int16_t kDigit = 261;

// The token of a list entry that continues the list elsewhere.
inline constexpr std::int16_t kContinuation = 256;

}  // namespace nuvor::parse
