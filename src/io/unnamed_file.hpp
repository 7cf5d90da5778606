// Unnamed temporary files: in the folder TMPDIR names (else /tmp), with no
// name on the disk, so that they go with the process however it ends, a
// kill included.
#pragma once

#include <cstdio>

namespace nuvor {

// A descriptor open for reading and writing, or -1 with errno set.
int open_unnamed_file();
// The same as a C stream ("w+b"), or nullptr.
std::FILE* open_unnamed_stream();

}  // namespace nuvor
