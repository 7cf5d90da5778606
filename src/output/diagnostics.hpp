// Where the compile's reports about the source go when a program wants them
// in a form of its own (nvs2mid writes them as compilers do). Without one,
// the console text keeps the listing compiler's own formats.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace nuvor {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // A warning such as "Illegal Length" about source line `line`.
  virtual void warning(std::string_view what, std::int64_t line) = 0;
  // A syntax error on source line `line`: the printable name of the token
  // found there and those of the tokens the parse could take instead, in
  // the order of the tables ("TONE", "DIGIT", "EOF" or one character).
  virtual void syntax_error(std::int64_t line, std::string_view found,
                            std::span<const std::string_view> expected) = 0;
};

}  // namespace nuvor
