/*
 * Works out where the folder and the extension end in the first name, and derives each later
 * picture's path from those two places. One picture is open at a time: open_picture sets up
 * descriptor, sink and writer, and close_picture takes them down in reverse.
 */
#include "driver/roll_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "io/file_identity.hpp"

namespace nuvor {

RollFiles::RollFiles(std::string first_name, const struct stat& source)
    : first_(std::move(first_name)), source_(source) {
  const std::size_t slash = first_.rfind('/');
  // For "band/song.svg" the file name starts at 5 and the extension at 9, so picture 2 becomes
  // "band/song-2.svg".
  folder_end_ = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = first_.rfind('.');
  // The extension is that of the file name, never a dot in a folder's name
  // nor the leading dot of a hidden file.
  stem_end_ = dot != std::string::npos && dot > folder_end_ ? dot : first_.size();
}

RollFiles::~RollFiles() {
  text_.reset();
  if (fd_ >= 0) ::close(fd_);
}

std::string RollFiles::path(int number) const {
  if (number <= 1) return first_;
  return first_.substr(0, stem_end_) + "-" + std::to_string(number) + first_.substr(stem_end_);
}

std::string RollFiles::picture_name(int number) const {
  return path(number).substr(folder_end_);
}

TextWriter* RollFiles::open_picture(int number) {
  const std::string name = path(number);
  // Tested before the open, because O_TRUNC would empty the source at once.
  if (names_file(name, source_)) {
    problem_ = "won't overwrite the source with the piano roll " + name;
    return nullptr;
  }
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    problem_ = "can't open " + name + " for output";
    return nullptr;
  }
  sink_ = std::make_unique<FdSink>(fd_);
  text_ = std::make_unique<TextWriter>(*sink_);
  return text_.get();
}

bool RollFiles::close_picture(int number) {
  bool ok = text_ != nullptr;
  if (text_) {
    text_->flush();
    ok = !text_->failed();
    text_.reset();
  }
  sink_.reset();
  // close() can be the first to report a failed write, so its result counts too.
  if (fd_ >= 0 && ::close(fd_) != 0) ok = false;
  fd_ = -1;
  // An earlier message, such as a refused open, is kept.
  if (!ok && problem_.empty()) problem_ = "can't write " + path(number);
  return ok;
}

}  // namespace nuvor
