// Where the piano roll goes: a long roll is drawn as several numbered
// pictures, and the roll asks its caller for each one in turn, so that the
// caller decides what the pictures are called and where they are kept.
#pragma once

#include <string>

#include "io/text_writer.hpp"

namespace nuvor {

class RollPictures {
 public:
  virtual ~RollPictures() = default;
  // Opens picture `number` (1 for the first) and gives the writer of its
  // text, or nullptr when it can't be opened; the roll then draws no more.
  virtual TextWriter* open_picture(int number) = 0;
  // Completes the open picture `number`; false when it could not be written.
  virtual bool close_picture(int number) = 0;
  // The name by which one picture links to picture `number`: a file name
  // relative to the pictures, as written in a link.
  virtual std::string picture_name(int number) const = 0;
  // True when only one picture can be given (standard output): the whole
  // roll then goes into it.
  virtual bool one_picture_only() const { return false; }
};

// The whole roll as one picture, written to a writer the caller owns.
class SinglePicture final : public RollPictures {
 public:
  explicit SinglePicture(TextWriter& out) : out_(out) {}
  TextWriter* open_picture(int number) override { return number == 1 ? &out_ : nullptr; }
  bool close_picture(int) override {
    out_.flush();
    return !out_.failed();
  }
  std::string picture_name(int) const override { return {}; }
  bool one_picture_only() const override { return true; }

 private:
  TextWriter& out_;
};

}  // namespace nuvor
