// Telling UTF-8 from stray bytes, for the formats whose text must be valid
// UTF-8 whatever bytes a source holds.
#pragma once

#include <string_view>

namespace nuvor {

// U+FFFD, the replacement character, in UTF-8: what a byte that is no part
// of a well-formed sequence becomes in a format that holds only UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of `bytes` (of
// a character XML and JSON allow: no surrogate, no U+FFFE or U+FFFF), 0
// when it is not one, or -1 when the sequence is cut short by the end of
// `bytes`. `bytes` must not be empty.
int utf8_sequence_length(std::string_view bytes);

}  // namespace nuvor
