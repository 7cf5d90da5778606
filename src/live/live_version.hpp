// One version of the music a live session serves: the sources as they are
// on the disk now, compiled in-process into the follow-along page
// (formats/page/page_writer.hpp), with what the page needs to replace its
// roll, text and clock in place, and the compile's messages.
//
// A source, or a piece file and its parts, is read whole before it is
// compiled (live/file_snapshot.hpp). When it can't be read, or has a syntax
// error, the version holds only the messages: the last version that
// compiled goes on playing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/source_place.hpp"

namespace nuvor {

struct LiveMusic {
  std::string page;  // the whole page, as the server gives it
  std::string roll;  // what the page's roll box holds
  std::string text;  // what the page's text box holds
  std::string bars;  // the ticks where the bars start, a JSON array
  // Where the bar of the first element the edit changed starts; -1 when no
  // element of the text shown changed (the first version).
  std::int64_t edit_tick = -1;
};

struct LiveReport {
  std::string messages;    // nvs2mid's messages about this version, "" for none
  SourcePlace error;       // the first syntax error in the text shown, to mark
  bool kept_last = false;  // the music was not replaced: the last version plays on
};

struct LiveVersion {
  std::optional<LiveMusic> music;  // none when the last version plays on
  LiveReport report;
  std::vector<std::string> inputs;  // the files to watch for the next version
};

class LiveBuilder {
 public:
  // `name`: the source or piece file, as nvs2mid opens it. `live_script`:
  // the page's live part, written after the page's own script.
  LiveBuilder(std::string name, std::int16_t whole_ticks, std::string live_script);

  // Compiles the files as they are now; `version` numbers the page.
  LiveVersion build(std::uint64_t version);

 private:
  LiveVersion build_source(std::uint64_t version);
  LiveVersion build_piece(std::uint64_t version);
  std::string add_on_script(std::uint64_t version) const;

  std::string name_;
  std::int16_t whole_ticks_;
  std::string live_script_;
  bool compiled_once_ = false;
  // Every file's text as the last version that compiled read it, to find
  // what an edit changed.
  std::map<std::string, std::string> last_texts_;
};

// The files a source or piece names for watching: the source, or the piece
// file and every part it lists now (none listed when it can't be read).
std::vector<std::string> watched_inputs(const std::string& name);

}  // namespace nuvor
