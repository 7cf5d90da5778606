// Descriptors 0, 1 and 2 are where a program's input, output and messages
// go. A program started with one of them closed would otherwise get it back
// from the next open(): the source as its standard input, or worse, the
// output file as its standard output, with the console text written into it.
#pragma once

namespace nuvor {

// Opens /dev/null on each of the three that is closed. Call at start-up,
// before any file is opened. False when one could not be filled.
bool open_missing_standard_descriptors();

}  // namespace nuvor
