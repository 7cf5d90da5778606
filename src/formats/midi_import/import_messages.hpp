// Where the import's warnings go: the notation cannot hold everything a MIDI
// file can, and each choice it forces is said once, with the part and bar.
// After kPerPart warnings a part says only how many more there were.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvor::import {

class ImportMessages {
 public:
  static constexpr int kPerPart = 12;
  virtual ~ImportMessages() = default;
  // "warning: Piano, bar 3: ..." when `bar` is above 0.
  virtual void warn(std::string_view part, std::int64_t bar, std::string_view what) = 0;
};

// Writes them as lines of text to a string, for tests and the dry run.
class CollectedMessages final : public ImportMessages {
 public:
  void warn(std::string_view part, std::int64_t bar, std::string_view what) override;
  std::string text;
};

// The line a warning is written as, without the program's name.
std::string warning_line(std::string_view part, std::int64_t bar, std::string_view what);

}  // namespace nuvor::import
