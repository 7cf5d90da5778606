/*
 * Formats a warning as one line ending in a newline and, for collected messages, appends it to
 * text.
 */
#include "formats/midi_import/import_messages.hpp"

namespace nuvor::import {

std::string warning_line(std::string_view part, std::int64_t bar, std::string_view what) {
  std::string line = "warning: ";
  line += part;
  // Bar 0 stands for the part as a whole.
  if (bar > 0) line += ", bar " + std::to_string(bar);
  line += ": ";
  line += what;
  line += '\n';
  return line;
}

void CollectedMessages::warn(std::string_view part, std::int64_t bar, std::string_view what) {
  text += warning_line(part, bar, what);
}

}  // namespace nuvor::import
