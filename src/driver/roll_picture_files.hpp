// A piano roll's pictures as files: the first goes into the output opened
// for it; a long roll's further pictures are named after it (song-2.svg,
// ...) and checked, opened and closed here, one at a time, as the roll asks
// for them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/format_writers.hpp"
#include "driver/output_file.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "output/roll_pictures.hpp"

namespace nuvor {

class RollPictureFiles final : public RollPictures {
 public:
  RollPictureFiles(ByteSink& first_file, OutputPlace place)
      : first_file_(first_file), place_(std::move(place)) {}

  TextWriter* open_picture(int number) override;
  bool close_picture(int number) override;
  std::string picture_name(int number) const override;
  bool one_picture_only() const override;

  // What stopped a further picture, or empty.
  const std::string& problem() const { return problem_; }
  // The further pictures written, complete.
  const std::vector<WrittenFile>& further_files() const { return further_; }

 private:
  ByteSink& first_file_;
  OutputPlace place_;
  OutputFile further_file_;
  std::unique_ptr<TextWriter> text_;
  std::vector<WrittenFile> further_;
  std::string problem_;
};

}  // namespace nuvor
