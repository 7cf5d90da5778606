// A watched file read whole, at one moment: the live session compiles from
// this copy, so an editor that rewrites the file meanwhile can't hand the
// compile half of one version and half of the next.
#pragma once

#include <string>

namespace nuvor {

// Reads the regular file `path` into `text`. Returns "" or what the page
// and the console say instead: "can't read song.NVS: No such file or
// directory", "song.NVS is not a regular file", "song.NVS changed while it
// was read" (an editor still writing it: the next change reads it again).
std::string read_file_snapshot(const std::string& path, std::string& text);

}  // namespace nuvor
