// The part a served page adds after the page's own script: it listens to
// the server's event stream, puts each new version's roll and text in
// place of the old ones and sets the page's script up again on them, keeping
// the place in the music as a bar and a beat (or, with "Play from the edit",
// going to the bar the edit changed), and shows the messages of a save that
// did not compile while the last version plays on.
#pragma once

#include <string_view>

namespace nuvor {

extern const std::string_view kLivePageScript;

}  // namespace nuvor
