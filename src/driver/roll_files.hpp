// The piano roll's pictures as files: the first under the name asked for,
// the next ones numbered after it in the same folder (song.svg, song-2.svg,
// song-3.svg, ...), each one linking to the others by its bare file name.
// A picture that would replace the source is refused.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "output/roll_pictures.hpp"

namespace nuvor {

class RollFiles final : public RollPictures {
 public:
  RollFiles(std::string first_name, const struct stat& source);
  ~RollFiles() override;

  TextWriter* open_picture(int number) override;
  bool close_picture(int number) override;
  std::string picture_name(int number) const override;

  // The path of picture `number`.
  std::string path(int number) const;
  // The file that could not be opened or written, and what went wrong.
  const std::string& problem() const { return problem_; }

 private:
  std::string first_;
  std::size_t folder_end_;  // where the file name starts in first_
  std::size_t stem_end_;    // where the extension starts, or first_.size()
  struct stat source_;
  int fd_ = -1;
  std::unique_ptr<FdSink> sink_;
  std::unique_ptr<TextWriter> text_;
  std::string problem_;
};

}  // namespace nuvor
