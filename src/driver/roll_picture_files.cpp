/*
 * Sends picture 1 to the sink the caller opened and the others to files opened here, with one
 * TextWriter serving whichever picture is open. Each open_picture that gives a writer is matched
 * by a close_picture with the same number.
 */
#include "driver/roll_picture_files.hpp"

#include "driver/nvs2mid_options.hpp"
#include "driver/roll_picture_names.hpp"

namespace nuvor {

TextWriter* RollPictureFiles::open_picture(int number) {
  if (number == 1) {
    text_ = std::make_unique<TextWriter>(first_file_);
    return text_.get();
  }
  const std::string name = roll_picture_path(place_.name, number);
  problem_ =
      output_refusal(name, format_info(OutputFormat::kPianoRoll), place_.force, place_.sources);
  if (!problem_.empty()) return nullptr;
  if (!further_file_.open(name)) {
    problem_ = "can't open " + name + " for output";
    return nullptr;
  }
  text_ = std::make_unique<TextWriter>(further_file_);
  return text_.get();
}

bool RollPictureFiles::close_picture(int number) {
  text_->flush();
  bool ok = !text_->failed();
  text_.reset();
  // The first file belongs to the caller, who closes it.
  if (number == 1) return ok;
  const std::string name = roll_picture_path(place_.name, number);
  // close() stands first so that it runs even after a failed write.
  ok = further_file_.close() && ok;
  if (ok) {
    further_.push_back({name, further_file_.bytes()});
  } else {
    problem_ = "can't write " + name;
  }
  return ok;
}

std::string RollPictureFiles::picture_name(int number) const {
  return roll_picture_file_name(place_.name, number);
}

bool RollPictureFiles::one_picture_only() const {
  return place_.name == kStandardStream;
}

}  // namespace nuvor
