// The pictures of a piano roll kept in memory, one text each, in the order
// they were opened.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/roll/roll_pictures.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor::testing {

class PicturesInMemory final : public RollPictures {
 public:
  TextWriter* open_picture(int number) override {
    texts.emplace_back();
    sink_ = std::make_unique<StringSink>(texts.back());
    writer_ = std::make_unique<TextWriter>(*sink_);
    opened.push_back(number);
    return writer_.get();
  }
  bool close_picture(int) override {
    writer_.reset();
    return true;
  }
  std::string picture_name(int number) const override {
    return "roll-" + std::to_string(number) + ".svg";
  }

  std::vector<std::string> texts;
  std::vector<int> opened;  // the numbers asked for

 private:
  std::unique_ptr<StringSink> sink_;
  std::unique_ptr<TextWriter> writer_;
};

}  // namespace nuvor::testing
