// The live page's script (live/live_page.hpp). It listens to the server's
// event stream and, for each version, reads the notes and tempos (compact
// arrays of numbers, live/note_table.hpp) into typed arrays, replaces only
// the lines of the text an edit changed, indexes the notes by the line and
// column they came from once, and draws on a canvas only the part of the
// roll in view. It plays the notes through Web Audio and marks what sounds
// in the roll and the text; across versions it keeps the place in the
// music as a bar and a beat (or, with "Play from the edit", goes to the bar
// the edit changed), and it shows the messages of a save that did not
// compile while the last version plays on. window.nuvorPage and
// window.nuvorLive let scripts drive and watch it.
#pragma once

#include <string_view>

namespace nuvor {

extern const std::string_view kLivePageScript;

}  // namespace nuvor
