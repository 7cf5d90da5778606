#include "programs/program_start.hpp"

#include <unistd.h>

#include <memory>
#include <new>
#include <optional>

#include "io/byte_io.hpp"
#include "io/interrupt_cleanup.hpp"
#include "io/line_feed_sink.hpp"
#include "io/standard_descriptors.hpp"

namespace nuvor {

int run_program(int argc, char** argv, const ProgramStart& start, ProgramRun run) {
  if (!open_missing_standard_descriptors()) return start.failure;
  remove_files_on_interrupt();

  FdSink stdout_fd(STDOUT_FILENO);
  FdSink stderr_fd(STDERR_FILENO);
  std::optional<LineFeedSink> stdout_lines;
  std::optional<LineFeedSink> stderr_lines;
  if (start.line_feeds_alone) {
    stdout_lines.emplace(stdout_fd);
    stderr_lines.emplace(stderr_fd);
  }
  TextWriter out(stdout_lines ? static_cast<ByteSink&>(*stdout_lines) : stdout_fd);
  TextWriter err(stderr_lines ? static_cast<ByteSink&>(*stderr_lines) : stderr_fd);

  if (!start.banner.empty()) {
    err.write(start.banner);
    err.flush();
  }
  int status = start.failure;
  try {
    status = run(argc, argv, out, err);
  } catch (const std::bad_alloc&) {
    // Every new file of the run is removed by now; the old ones stand.
    out.flush();
    err.flush();
    if (::write(STDERR_FILENO, start.out_of_memory.data(), start.out_of_memory.size()) < 0)
      return start.failure;
    return start.failure;
  }
  // Text that did not reach standard output or standard error is lost work.
  out.flush();
  err.flush();
  if (out.failed() || err.failed()) return start.lost_text(status);
  return status;
}

}  // namespace nuvor
