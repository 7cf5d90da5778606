// nuvor: compiles one source file into its event listing. This file only
// handles the command line, the files, the environment and the exit status.
//
// The listing is written to a new file beside the old one and takes its
// name only when complete (io/output_group.hpp): a run that fails or is
// interrupted leaves the old listing as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "compile/command_line.hpp"
#include "compile/compile.hpp"
#include "formats/listing/threaded_listing.hpp"
#include "io/byte_io.hpp"
#include "io/file_identity.hpp"
#include "io/freed_after_exit.hpp"
#include "io/output_group.hpp"
#include "io/text_writer.hpp"
#include "programs/program_start.hpp"

namespace {

constexpr int kFailure = 255;
constexpr std::string_view kOutOfMemory = "NUVOR:Out of memory\r\n";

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

class SourceDescriptor {
 public:
  explicit SourceDescriptor(int fd) : fd_(fd) {}
  ~SourceDescriptor() { ::close(fd_); }
  SourceDescriptor(const SourceDescriptor&) = delete;
  SourceDescriptor& operator=(const SourceDescriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The run after the banner: the status it ends with. Standard output and
// standard error are checked by the caller.
int run(int argc, char** argv, nuvor::TextWriter& out, nuvor::TextWriter& err) {
  if (argc < 2) {
    err.write(nuvor::kUsage);
    return kFailure;
  }

  const std::string input = nuvor::input_name(argv[1]);
  struct stat source_info;
  const int source_fd = open_source(input, source_info);
  if (source_fd < 0) {
    err.write("NUVOR:Can't open " + input + " for input\n");
    return kFailure;
  }
  const SourceDescriptor source_file(source_fd);

  const std::string output = nuvor::output_name(argv[1], argc > 2 ? argv[2] : nullptr);
  struct stat listing_info;
  const bool names_a_source = argc > 2 && nuvor::looks_like_a_source_name(output) &&
                              ::stat(output.c_str(), &listing_info) == 0;
  if (names_a_source || nuvor::names_file(output, source_info)) {
    err.write("NUVOR:Won't overwrite the source " + output + "\n");
    return kFailure;
  }
  nuvor::OutputGroup outputs;
  const int listing = outputs.open(output);
  if (listing < 0) {
    err.write("NUVOR:Can't open " + output + " for output\n");
    return kFailure;
  }

  // nuvor ends as soon as the listing is in place: the old one's pages are
  // freed after that, not on the run's time.
  const std::string& old_listing = outputs.replaced_file(listing);
  if (!old_listing.empty()) nuvor::free_after_exit(old_listing);

  nuvor::CompileSettings settings;
  settings.whole_ticks = nuvor::start_ticks(std::getenv("DEV"));
  settings.parser_trace = nuvor::trace_requested(argv[1]);
  settings.debug_echo = std::getenv("DBG") != nullptr;

  bool listing_failed = false;
  bool source_failed = false;
  {
    nuvor::FdSource source(source_file.fd());
    // A listing written in place (a terminal, /dev/stdout) cuts away what
    // the file held as its first lines go in; a new file holds nothing.
    nuvor::ReplacingFdSink listing_file(outputs.fd(listing));
    nuvor::ThreadedListing lines(listing_file);
    nuvor::compile(source, lines, out, settings);
    listing_failed = !lines.finish();
    if (!listing_file.finish()) listing_failed = true;
    // A regular file that ends before the size it had when opened was cut
    // short while it was read: as much a lost byte as a failed read.
    source_failed =
        source.failed() || (S_ISREG(source_info.st_mode) &&
                            source.ended_before(static_cast<std::uint64_t>(source_info.st_size)));
  }
  if (source_failed) {
    outputs.abandon();
    err.write("NUVOR:Can't read " + input + "\n");
    return kFailure;
  }
  // A listing that did not reach the disk is not a success.
  if (listing_failed || !outputs.commit()) {
    outputs.abandon();
    err.write("NUVOR:Can't write " + output + "\n");
    return kFailure;
  }
  return 0;
}

int lost_text(int) {
  return kFailure;
}

}  // namespace

int main(int argc, char** argv) {
  const nuvor::ProgramStart start{.line_feeds_alone = false,
                                  .banner = nuvor::kBanner,
                                  .out_of_memory = kOutOfMemory,
                                  .failure = kFailure,
                                  .lost_text = &lost_text};
  return nuvor::run_program(argc, argv, start, &run);
}
