// The freeing of a large file that a run replaces, moved off the run's
// time. The system frees a file's pages when its last name and its last
// descriptor are gone: replacing a listing of a million notes (some 24 MB)
// costs the rename some 3 ms, a tenth of the whole run, spent after the new
// listing is complete. A program that ends soon after it replaces a file
// can leave that work to a helper process that holds the old file open
// meanwhile, and lets it go once the program has ended.
//
// The helper holds nothing else (no output, terminal, source or lock),
// leaves the run's process group and terminal (setsid) and takes the
// signals' usual actions, so that nothing meant for the run's group or its
// clean-up reaches it, and ends as soon as
// the run does, however the run ends: it waits on a pipe that only the run
// holds open. A run that fails leaves the old file in place, and the helper
// then lets go of a file that still has its name. Where no helper can
// start, the file is freed by the rename as before.
#pragma once

#include <cstdint>
#include <string>

namespace nuvor {

// Below this a file is freed in about the time a helper takes to start.
inline constexpr std::int64_t kFreedAfterExitFrom = std::int64_t{8} << 20;

// Hands the regular file at `path` to a helper that frees it after this
// process has ended, when it is at least kFreedAfterExitFrom bytes and
// `path` is its only name; else does nothing. Only for a program that ends
// soon after replacing the file (the helper holds it until then), called
// before the file is replaced and while no other thread runs.
void free_after_exit(const std::string& path);

}  // namespace nuvor
