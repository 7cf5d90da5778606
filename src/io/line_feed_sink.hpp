// Lines ended by a line feed alone, for text that programs of today read:
// nvs2mid's messages, which editors and build tools parse. The text writers
// store every line feed as carriage return and line feed (the listing's
// rule); this sink takes the carriage return back out again wherever one
// stands right before a line feed, even when a write ends between the two.
#pragma once

#include <cstddef>

#include "io/byte_io.hpp"

namespace nuvor {

class LineFeedSink final : public ByteSink {
 public:
  explicit LineFeedSink(ByteSink& out) : out_(out) {}
  ~LineFeedSink() override { finish(); }

  bool write(const char* data, std::size_t size) override {
    bool ok = true;
    std::size_t start = 0;
    if (size > 0 && held_return_) {
      held_return_ = false;
      if (data[0] != '\n') ok = out_.write("\r", 1) && ok;
    }
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] != '\r') continue;
      if (i + 1 == size) {
        ok = out_.write(data + start, i - start) && ok;
        held_return_ = true;
        return ok;
      }
      if (data[i + 1] == '\n') {
        ok = out_.write(data + start, i - start) && ok;
        start = i + 1;
      }
    }
    return out_.write(data + start, size - start) && ok;
  }

  // Writes a carriage return held back at the very end.
  bool finish() {
    if (!held_return_) return true;
    held_return_ = false;
    return out_.write("\r", 1);
  }

 private:
  ByteSink& out_;
  bool held_return_ = false;
};

}  // namespace nuvor
