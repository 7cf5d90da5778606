// nuvor: compiles one source file into its event listing. This file only
// handles the command line, the files, the environment and the exit status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/command_line.hpp"
#include "driver/compile.hpp"
#include "io/byte_io.hpp"
#include "io/file_identity.hpp"
#include "io/text_writer.hpp"
#include "output/threaded_listing.hpp"

namespace {

constexpr int kFailure = 255;

// Opens the source for reading; a directory counts as a file that cannot be opened.
int open_source(const std::string& name, struct stat& info) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  nuvor::FdSink stderr_sink(STDERR_FILENO);
  nuvor::FdSink stdout_sink(STDOUT_FILENO);
  nuvor::TextWriter err(stderr_sink);
  nuvor::TextWriter out(stdout_sink);

  err.write(nuvor::kBanner);
  err.flush();
  if (argc < 2) {
    err.write(nuvor::kUsage);
    return kFailure;  // the writers flush as they go out of scope
  }

  const std::string input = nuvor::input_name(argv[1]);
  struct stat source_info;
  const int source_fd = open_source(input, source_info);
  if (source_fd < 0) {
    err.write("NUVOR:Can't open " + input + " for input\n");
    return kFailure;
  }

  const std::string output = nuvor::output_name(argv[1], argc > 2 ? argv[2] : nullptr);
  struct stat listing_info;
  const bool names_a_source = argc > 2 && nuvor::looks_like_a_source_name(output) &&
                              ::stat(output.c_str(), &listing_info) == 0;
  if (names_a_source || nuvor::names_file(output, source_info)) {
    ::close(source_fd);
    err.write("NUVOR:Won't overwrite the source " + output + "\n");
    return kFailure;
  }
  // An old listing is cut away as the new one starts to go in.
  const int listing_fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (listing_fd < 0) {
    ::close(source_fd);
    err.write("NUVOR:Can't open " + output + " for output\n");
    return kFailure;
  }

  nuvor::CompileSettings settings;
  settings.whole_ticks = nuvor::start_ticks(std::getenv("DEV"));
  settings.parser_trace = nuvor::trace_requested(argv[1]);
  settings.debug_echo = std::getenv("DBG") != nullptr;

  bool listing_failed = false;
  {
    nuvor::FdSource source(source_fd);
    nuvor::ReplacingFdSink listing_file(listing_fd);
    nuvor::ThreadedListing listing(listing_file);
    nuvor::compile(source, listing, out, settings);
    listing_failed = !listing.finish();
    if (!listing_file.finish()) listing_failed = true;
  }
  ::close(source_fd);
  // A listing that did not reach the disk is not a success.
  if (::close(listing_fd) != 0) listing_failed = true;
  out.flush();
  if (listing_failed) {
    err.write("NUVOR:Can't write " + output + "\n");
    return kFailure;
  }
  return 0;
}
