// nvs2mid --live hands its command line to the live server, nvs2mid-live, a
// program of its own so that nvs2mid itself loads no web server, TLS or
// compression library at start-up. The server is the one installed beside
// the running nvs2mid, found through /proc/self/exe: never through PATH or
// the environment, which could point it at another program.
#pragma once

#include <string>

#include "io/text_writer.hpp"

namespace nuvor {

// The live server beside the program running now; "" when that can't be told.
std::string live_program_path();

// Replaces this process with the live server, given `argv` as it is.
// Returns only when it can't, with the status to end with, having said why.
int exec_live_program(char** argv, TextWriter& err);

}  // namespace nuvor
