// Names and texts from outside (file names, a piece's names) as they go
// into a message: a control byte (below 0x20, and 0x7F) is shown as \xNN,
// so that no name can move the cursor, clear the line or hide in a NUL.
#pragma once

#include <string>
#include <string_view>

namespace nuvor {

std::string printable(std::string_view text);

}  // namespace nuvor
