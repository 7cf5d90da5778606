// The styles and the script of the page that plays and follows a piece
// (page_writer.hpp): written into every page as they are.
#pragma once

#include <string_view>

namespace nuvor {

extern const std::string_view kPageStyle;
// Reads the roll's clock (its tempo marks and each note's ticks) and the
// places the notes carry, marks the elements of the text, and plays: a
// clock of its own, the notes sounded by Web Audio where the browser allows
// it. For scripts that drive the page, window.nuvorPage tells the position
// and plays from a time.
extern const std::string_view kPageScript;

}  // namespace nuvor
