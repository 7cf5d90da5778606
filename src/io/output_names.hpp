// The names an output group gives its files beside an output: the new file
// ".NAME.new-PID-TAG" and a second name of the old one ".NAME.old-PID-TAG",
// where PID is the writing process and TAG six letters or digits. The
// process is in the name so that a later run can tell such a file, left by
// a process killed outright, from one that is still being written.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace nuvor {

enum class OutputNameKind { kNew, kOld };

// A name beside `target` (a path) for this process; `attempt` varies it.
std::string output_name_beside(const std::string& target, OutputNameKind kind, unsigned attempt);

// The process that made `entry` (a name within a folder) when it is a name
// of this kind, else 0.
pid_t output_name_owner(std::string_view entry);

}  // namespace nuvor
