// The text a live page shows, a line at a time, and what changed between
// two versions of it, so that the page replaces only the lines an edit
// touched. Each line is its markup as the written page holds it
// (formats/page/page_source_text.hpp: one character of the page for each
// character the compile counts, &, < and > escaped).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nuvor {

class ShownLines {
 public:
  ShownLines() = default;
  // The lines of the source `text`.
  explicit ShownLines(std::string_view text);

  std::size_t size() const { return starts_.size(); }
  std::string_view line(std::size_t index) const;

  // {"from":F,"removed":R,"lines":[...]}: lines F (from 0) to F + R - 1
  // of `before` give way to the lines given; R is -1 for all of them, when
  // there is no `before`.
  static std::string change_json(const ShownLines* before, const ShownLines& after);

 private:
  std::string markup_;
  std::vector<std::size_t> starts_;  // where each line's markup starts in markup_
  std::vector<std::size_t> ends_;
};

}  // namespace nuvor
