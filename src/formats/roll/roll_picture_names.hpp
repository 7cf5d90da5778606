// The names of a long piano roll's pictures: the first under the name asked
// for, the next ones numbered after it in the same folder (song.svg,
// song-2.svg, song-3.svg, ...), linked to each other by bare file names.
#pragma once

#include <string>

namespace nuvor {

// The path of picture `number` (1 for the first) of a roll asked for as `first`.
std::string roll_picture_path(const std::string& first, int number);
// Its file name alone, as the other pictures link to it.
std::string roll_picture_file_name(const std::string& first, int number);

}  // namespace nuvor
