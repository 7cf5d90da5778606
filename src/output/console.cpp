#include "output/console.hpp"

namespace nuvor {

void Console::warn_at(std::string_view what, std::int64_t line) {
  out_.write(what);
  out_.write(" line ");
  out_.write_int(line);
  out_.write(".\n");
}

}  // namespace nuvor
