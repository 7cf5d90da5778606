// nvs2mid's piano roll of one source, and how a piano roll it wrote is told.
#pragma once

#include <memory>
#include <string_view>

#include "formats/format_writer.hpp"
#include "io/output_file.hpp"

namespace nuvor {

// An SVG document whose second line is the roll's own mark.
bool looks_like_our_piano_roll(std::string_view head);
inline constexpr FileMark kPianoRollFileMark{"piano roll", &looks_like_our_piano_roll};

std::unique_ptr<FormatWriter> make_piano_roll_file_writer(WriterSetup& setup);

}  // namespace nuvor
