// One version of the music a live session serves: the sources as they are
// on the disk now, compiled in-process into what the live page draws and
// plays (live/note_table.hpp), the lines of the text shown and which of
// them changed, and the compile's messages.
//
// A source, or a piece file and its parts, is read whole before it is
// compiled (live/file_snapshot.hpp). When it can't be read, or has a syntax
// error, the version holds only the messages: the last version that
// compiled goes on playing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/source_place.hpp"
#include "live/note_table.hpp"
#include "live/shown_lines.hpp"

namespace nuvor {

struct LiveMusic {
  std::string page;  // the page, as the server gives it: it draws what the events bring
  // The music as JSON members, without braces: "wholeTicks", "tempos",
  // "bars" (the ticks where the bars start), "parts" (each part's name,
  // General MIDI program and whether it is a drum kit) and "editTick" (where
  // the bar of the first element the edit changed starts; -1 when no
  // element of the text shown changed).
  std::string data;
  // Every note and line of the text shown ("notes" and "text" as JSON
  // members, NoteTable::change_json and ShownLines::change_json), for a
  // page that has none; those changed since the last version, for a page
  // that shows it ("" on the first version).
  // The first is made only when a page needs it: most saves go only to
  // pages that show the version before.
  std::function<std::string()> all;
  std::string changed;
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
  // the live page's script (live/live_page_script.hpp).
  // `sound`: the name of the SoundFont the page plays with, "" for none.
  LiveBuilder(std::string name, std::int16_t whole_ticks, std::string live_script,
              std::string sound);

  // Compiles the files as they are now.
  LiveVersion build();

 private:
  LiveVersion build_source();
  LiveVersion build_piece();
  // Fills `music` with the page, and the lines of `shown` and what changed
  // since the last version.
  void show(LiveMusic& music, const std::string& title, std::string_view shown,
            const NoteTable& notes);

  std::string name_;
  std::int16_t whole_ticks_;
  std::string live_script_;
  std::string sound_;
  bool compiled_once_ = false;
  // Every file's text as the last version that compiled read it, to find
  // what an edit changed.
  std::map<std::string, std::string> last_texts_;
  // The lines the last version showed; none before the first.
  std::shared_ptr<const ShownLines> shown_;
  std::shared_ptr<const std::vector<std::int64_t>> notes_;  // the last version's, encoded
};

// The files a source or piece names for watching: the source, or the piece
// file and every part it lists now (none listed when it can't be read).
std::vector<std::string> watched_inputs(const std::string& name);

}  // namespace nuvor
