// Whether every section of the parts' forms names bars its source holds: each
// source a section cuts is compiled once and its bars counted, before
// anything is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"

namespace nuvor {

// Appends "FILE:LINE: ..." for each section, once, whose bars lie past the
// end of its source, in the order of the lines; and "can't read SOURCE" for
// a source that could not be read.
void check_form_bars(const Piece& piece, std::string_view file_name, PartSources& sources,
                     std::vector<std::string>& errors);

}  // namespace nuvor
