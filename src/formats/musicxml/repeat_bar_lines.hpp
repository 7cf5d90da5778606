// The bar lines of a form written with repeats: a forward repeat and the
// start of an ending's bracket on a bar's left, a backward repeat and the
// end of a bracket on its right. The bracket of an ending that goes back
// to the repeat is closed (type "stop", hooked down); the last ending's
// stays open ("discontinue"), as the form goes on after it.
#pragma once

#include "formats/musicxml/xml_output.hpp"

namespace nuvor::musicxml {

struct LeftBarLine {
  bool forward_repeat = false;
  int ending = 0;  // the number of the ending the bar begins, 0 for none
  bool any() const { return forward_repeat || ending > 0; }
};

struct RightBarLine {
  bool backward_repeat = false;
  // How often the repeat plays, written where more than twice (three
  // endings): LilyPond then engraves a repeat of three passes.
  int times = 0;
  int ending = 0;  // the number of the ending the bar ends, 0 for none
  bool discontinue = false;
  bool any() const { return backward_repeat || ending > 0; }
};

void write_left_bar_line(XmlOutput& xml, const LeftBarLine& line);
void write_right_bar_line(XmlOutput& xml, const RightBarLine& line);

}  // namespace nuvor::musicxml
