// The name that stands for standard input (as a source) or standard output
// (as an output).
#pragma once

#include <string_view>

namespace nuvor {

inline constexpr std::string_view kStandardStream = "-";

}  // namespace nuvor
