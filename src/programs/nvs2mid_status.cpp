/*
 * Ranks exit statuses by seriousness, not by number, so worse(4, 1) gives 1, and supplies the
 * start-up settings whose lost_text raises a milder status to kFileError.
 */
#include "programs/nvs2mid_status.hpp"

namespace nuvor {

namespace {

int lost_text(int status) {
  return worse(status, kFileError);
}

}  // namespace

int worse(int a, int b) {
  auto severity = [](int status) {
    switch (status) {
      case kOk:
        return 0;
      case kBarsDoNotFit:
        return 1;
      case kSourceFaulty:
        return 2;
      case kFileError:
        return 3;
      // kUsageError lands here, so it outranks the rest and lost_text leaves it standing.
      default:
        return 4;
    }
  };
  return severity(a) >= severity(b) ? a : b;
}

ProgramStart nvs2mid_program_start() {
  return {.line_feeds_alone = true,
          .banner = {},
          .out_of_memory = "nvs2mid: out of memory\n",
          .failure = kFileError,
          .lost_text = &lost_text};
}

}  // namespace nuvor
