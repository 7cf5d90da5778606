// The playground page (make playground): the compiler as WebAssembly with
// an editor, in one file, which nvs2mid writes filled with a source. It is
// carried inside nvs2mid only when the page had been built before nvs2mid
// was (CMakeLists.txt chooses playground_page/carried.cpp or absent.cpp).
#pragma once

#include <string_view>

#include "io/byte_io.hpp"

namespace nuvor {

// The comment on the page's second line, by which nvs2mid knows a file as
// one of these pages, which it may replace.
inline constexpr std::string_view kPlaygroundMark = "<!-- the NUVOR playground -->";

// The page as built, empty when this nvs2mid carries none.
std::string_view playground_page();

// Writes `page` to `out` with the text read from `source` as the text it
// opens with, named `name` (a file name without folders). Returns "" or
// what went wrong.
std::string write_playground_page(std::string_view page, ByteSink& out, std::string_view name,
                                  ByteSource& source);

}  // namespace nuvor
