/*
 * Gives the roll one text writer at a time over a byte sink, and keeps a record of how each
 * further picture ended. Every successful open_picture needs its close_picture, with the same
 * number, before the next: both work on the single text_ and on the last entry of further_files_.
 */
#include "formats/roll/roll_picture_files.hpp"

#include <cstring>

#include "formats/roll/piano_roll_file_writer.hpp"
#include "formats/roll/roll_picture_names.hpp"
#include "io/standard_stream.hpp"

namespace nuvor {
namespace {

std::string reason(int error) {
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

}  // namespace

TextWriter* RollPictureFiles::open_picture(int number) {
  if (number == 1) {
    text_ = std::make_unique<TextWriter>(first_file_);
    return text_.get();
  }
  const std::string name = roll_picture_path(place_.name, number);
  problem_ = output_refusal(name, kPianoRollFileMark, place_.force, place_.sources);
  if (!problem_.empty()) return nullptr;
  // Held by pointer, so a growing vector never moves a file already open.
  further_files_.push_back(std::make_unique<OutputFile>());
  OutputFile& file = *further_files_.back();
  if (!file.open(*place_.group, name)) {
    problem_ = "can't open " + name + " for output" + reason(file.error());
    return nullptr;
  }
  text_ = std::make_unique<TextWriter>(file);
  return text_.get();
}

bool RollPictureFiles::close_picture(int number) {
  // Flushed before the check, so that a failure in the last buffered text counts too.
  text_->flush();
  bool ok = !text_->failed();
  text_.reset();
  // The first sink belongs to the caller: it is not finished here, and its failure leaves problem_
  // unset.
  if (number == 1) return ok;
  const std::string name = roll_picture_path(place_.name, number);
  OutputFile& file = *further_files_.back();
  // finish() stands first in the condition so that it runs even when the text has failed.
  ok = file.finish() && ok;
  if (ok) {
    further_.push_back({name, file.bytes()});
  } else {
    problem_ = "can't write " + name + reason(file.error());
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
