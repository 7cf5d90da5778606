// nvs2mid's exit statuses, and which of two is the more serious: with
// several sources, the most serious one met is the program's.
#pragma once

#include "programs/program_start.hpp"

namespace nuvor {

enum Nvs2midStatus : int {
  kOk = 0,
  kBarsDoNotFit = 4,  // --check found a bar that does not fit its time signature
  kSourceFaulty = 3,  // a syntax error: the outputs hold only part of the piece
  kFileError = 1,     // a file could not be read or written, or was not replaced
  kUsageError = 2,    // the command line (or DEV) is wrong; nothing was written
};

// The more serious of two statuses, from the least to the most serious:
// 0, 4, 3, 1, 2.
int worse(int a, int b);

// How nvs2mid and the live server it starts begin and end: their text ends
// its lines with a line feed alone, and a run whose text could not all be
// written ends as a file error.
ProgramStart nvs2mid_program_start();

}  // namespace nuvor
