// Files an output group left behind when its process was killed outright
// (SIGKILL, a power cut before a restart): new outputs never renamed and
// second names of old ones. The next group that writes in the folder
// removes those whose process is gone. A file is taken for one only when
// its name is of the group's own making (output_names.hpp), it is a
// regular file of this user, and no process of the pid in its name runs.
#pragma once

#include <string>

namespace nuvor {

// `folder` is "" for the working folder, else a path ending in '/'.
void remove_stale_outputs(const std::string& folder);

}  // namespace nuvor
