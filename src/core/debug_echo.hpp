// The debug echo: what the score actions see and set, on standard output,
// only while "DBG" is present. The driver looks the variable up once per
// compile; the environment does not change during a run.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/text_writer.hpp"

namespace nuvor {

class DebugEcho {
 public:
  DebugEcho(TextWriter& out, bool enabled) : out_(out), enabled_(enabled) {}

  bool enabled() const { return enabled_; }

  // A literal piece.
  void text(std::string_view piece) {
    if (enabled_) out_.write(piece);
  }
  // A piece with one "%d": prefix, value, suffix.
  void value(std::string_view prefix, std::int64_t v, std::string_view suffix) {
    if (!enabled_) return;
    out_.write(prefix);
    out_.write_int(v);
    out_.write(suffix);
  }
  // " %d" for each entry: one piece for the whole list.
  void list(const std::int16_t* entries, int count) {
    if (!enabled_) return;
    for (int i = 0; i < count; ++i) {
      out_.put(' ');
      out_.write_int(entries[i]);
    }
  }

 private:
  TextWriter& out_;
  bool enabled_;
};

}  // namespace nuvor
