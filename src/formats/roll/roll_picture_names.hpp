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
// The number of the picture of the roll `first` that `other` names (2 or
// more), or 0 when it names none: two outputs must not share a file.
int roll_picture_number(const std::string& first, const std::string& other);

}  // namespace nuvor
