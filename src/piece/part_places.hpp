// Where a piece file may read its parts from. A piece file is often made by
// someone else; a part names a file to read, and what is read ends up in
// the outputs (its quoted text in the MIDI file, the score, the roll). So a
// part is read only from the piece file's own folder and the folders below
// it, unless the user allows more folders (nvs2mid's --parts-from DIR): an
// absolute path, a ".." that leaves the folder and a symbolic link that
// leads out of it are all refused. The check is made on the real places,
// every link followed.
#pragma once

#include <string>
#include <vector>

namespace nuvor {

// "" when `part_path` may be read by the piece file `piece_file`, else why
// not (a clause that names the option).
std::string part_place_problem(const std::string& part_path, const std::string& piece_file,
                               const std::vector<std::string>& allowed_folders);

}  // namespace nuvor
