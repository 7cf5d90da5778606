/*
 * Hands each warning or syntax error to the Diagnostics object when there is one, and otherwise
 * writes it out as text. A syntax error's line is read through the reference line_ at the moment
 * of the call.
 */
#include "output/console.hpp"

namespace nuvor {

void Console::warn_at(std::string_view what, std::int64_t line) {
  if (diagnostics_ != nullptr) {
    diagnostics_->warning(what, line);
    return;
  }
  out_.write(what);
  out_.write(" line ");
  out_.write_int(line);
  out_.write(".\n");
}

void Console::syntax_error(std::string_view found, std::span<const std::string_view> expected) {
  if (diagnostics_ != nullptr) {
    diagnostics_->syntax_error(line_, found, expected);
    return;
  }
  out_.write("syntax error line ");
  out_.write_int(line_);
  out_.write(" near \"");
  out_.write(found);
  out_.write("\"\n\t: expecting");
  for (std::string_view name : expected) {
    out_.put(' ');
    out_.write(name);
  }
  out_.put('\n');
}

}  // namespace nuvor
