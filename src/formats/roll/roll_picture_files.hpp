// A piano roll's pictures as files: the first goes into the output opened
// for it; a long roll's further pictures are named after it (song-2.svg,
// ...) and checked and opened here, one at a time, as the roll asks for
// them, each as one more output of the place's group, replaced with the
// rest. The further files stay open until the group puts them in place, so
// this must outlive the group's commit().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/format_writer.hpp"
#include "formats/roll/roll_pictures.hpp"
#include "io/byte_io.hpp"
#include "io/output_file.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

class RollPictureFiles final : public RollPictures {
 public:
  RollPictureFiles(ByteSink& first_file, OutputPlace place)
      : first_file_(first_file), place_(std::move(place)) {}
  RollPictureFiles(const RollPictureFiles&) = delete;
  RollPictureFiles& operator=(const RollPictureFiles&) = delete;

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
  // Open until the group puts them in place with the first picture.
  std::vector<std::unique_ptr<OutputFile>> further_files_;
  std::unique_ptr<TextWriter> text_;
  std::vector<WrittenFile> further_;
  std::string problem_;
};

}  // namespace nuvor
