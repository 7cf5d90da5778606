/*
 * Starts the live server in place of the running program. The folder comes from the link
 * /proc/self/exe, the server's name is put after it, and the caller's arguments are passed on
 * behind the new path. Control comes back only on failure, with a message written and a status to
 * return.
 */
#include "programs/nvs2mid_live_exec.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "programs/nvs2mid_run.hpp"
#include "programs/nvs2mid_status.hpp"

namespace nuvor {

namespace {

constexpr std::string_view kLiveProgram = "nvs2mid-live";

}  // namespace

std::string live_program_path() {
  std::vector<char> link(4096);
  const ssize_t length = ::readlink("/proc/self/exe", link.data(), link.size());
  // readlink() cuts a long path without telling, so a full buffer counts as a failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return {};
  std::string path(link.data(), static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path.resize(slash + 1);
  path += kLiveProgram;
  return path;
}

int exec_live_program(char** argv, TextWriter& err) {
  const std::string path = live_program_path();
  if (path.empty()) {
    say(err, "can't find the folder of nvs2mid (/proc/self/exe) to start its live server");
    return kFileError;
  }
  // A successful exec discards this process's memory, and with it text still waiting in the
  // writer.
  err.flush();
  std::vector<char*> arguments;
  arguments.push_back(const_cast<char*>(path.c_str()));
  for (char** each = argv + 1; *each != nullptr; ++each) arguments.push_back(*each);
  arguments.push_back(nullptr);
  ::execv(path.c_str(), arguments.data());
  // Reached only when execv() failed, so errno is still its own.
  say(err, "can't start the live server " + path + reason(errno));
  return kFileError;
}

}  // namespace nuvor
