/*
 * Sends each report one of two ways: to the diagnostics, by identifier and place, or as listing
 * text straight to the output. Every reporting method returns after the first way, so nothing is
 * said twice.
 */
#include "core/console.hpp"

namespace nuvor {

SourcePlace Console::here() const {
  if (place_ != nullptr && place_->known()) return *place_;
  // Column 0 marks a place of which only the line is known.
  return {static_cast<std::uint32_t>(line_), 0};
}

void Console::warn(WarningId what) {
  if (diagnostics_ != nullptr) {
    diagnostics_->warning(what.id, here());
    return;
  }
  out_.write(diagnostic_info(what.id).text);
  out_.write(" line ");
  out_.write_int(line_);
  out_.write(".\n");
}

void Console::warn_at(WarningId what, SourcePlace at) {
  if (diagnostics_ != nullptr) {
    diagnostics_->warning(what.id, at);
    return;
  }
  out_.write(diagnostic_info(what.id).text);
  out_.write(" line ");
  out_.write_int(at.line);
  out_.write(".\n");
}

void Console::syntax_error(std::string_view found, std::span<const std::string_view> expected,
                           OpenBracket open) {
  if (diagnostics_ != nullptr) {
    diagnostics_->syntax_error(here(), found, expected, open);
    return;
  }
  // The listing format says nothing of the open bracket; only the diagnostics receive it.
  out_.write(diagnostic_info(DiagnosticId::kSyntaxError).text);
  out_.write(" line ");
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
