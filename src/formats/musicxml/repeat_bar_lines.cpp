/*
 * Writes the barline elements of a measure straight to the output, with children in the order the
 * MusicXML schema fixes: style, then ending, then repeat. A line with nothing set writes nothing,
 * so callers need not test any() first.
 */
#include "formats/musicxml/repeat_bar_lines.hpp"

namespace nuvor::musicxml {

namespace {

void write_ending(XmlOutput& xml, int number, std::string_view type) {
  xml.write("        <ending number=\"");
  xml.write_int(number);
  xml.write("\" type=\"");
  xml.write(type);
  xml.write("\"/>\n");
}

}  // namespace

void write_left_bar_line(XmlOutput& xml, const LeftBarLine& line) {
  if (!line.any()) return;
  xml.write("      <barline location=\"left\">\n");
  if (line.forward_repeat) xml.write("        <bar-style>heavy-light</bar-style>\n");
  if (line.ending > 0) write_ending(xml, line.ending, "start");
  if (line.forward_repeat) xml.write("        <repeat direction=\"forward\"/>\n");
  xml.write("      </barline>\n");
}

void write_right_bar_line(XmlOutput& xml, const RightBarLine& line) {
  if (!line.any()) return;
  xml.write("      <barline location=\"right\">\n");
  if (line.backward_repeat) xml.write("        <bar-style>light-heavy</bar-style>\n");
  if (line.ending > 0) write_ending(xml, line.ending, line.discontinue ? "discontinue" : "stop");
  if (line.backward_repeat) {
    xml.write("        <repeat direction=\"backward\"");
    // A count of 3 is written as times 3; counts of 0 to 2 leave the attribute out, since a plain
    // backward repeat already means two passes.
    if (line.times > 2) {
      xml.write(" times=\"");
      xml.write_int(line.times);
      xml.write("\"");
    }
    xml.write("/>\n");
  }
  xml.write("      </barline>\n");
}

}  // namespace nuvor::musicxml
