// The functions the page (and the differential check under node) calls in
// the WebAssembly module. A session holds the texts the page writes in and
// everything the last call made, so the page reads results straight out of
// the module's memory; each call replaces what the same kind of call made
// before.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "note_table.hpp"
#include "program_outputs.hpp"
#include "report_list.hpp"
#include "token_classes.hpp"

namespace {

namespace pg = nuvor::playground;

// What nv_buffer fills.
enum Text : int { kSource, kSourceName, kOutputName };

// What nv_data and nv_size give.
enum Data : int {
  kListing,
  kConsole,
  kFile,
  kMessages,
  kNotes,      // int32 records (note_table.hpp)
  kNoteTimes,  // float64 pairs
  kBars,       // int32 records
  kBarTimes,   // float64
  kReports,    // int32 records (report_list.hpp)
  kReportText,
  kTokens,  // int32 triples (token_classes.hpp)
};

struct Session {
  std::string texts[3] = {{}, "song.NVS", "song.mid"};
  nuvor::EventPlace place;
  pg::NoteTable notes{192, place};
  std::unique_ptr<pg::ReportList> reports = std::make_unique<pg::ReportList>(texts[kSourceName]);
  std::vector<std::int32_t> tokens;
  pg::ListingRun listing;
  pg::FileRun file;
};

template <typename T>
const void* bytes_of(const std::vector<T>& v) {
  return v.data();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Session* nv_session() {
  return new Session;
}

EMSCRIPTEN_KEEPALIVE void nv_session_free(Session* s) {
  delete s;
}

// Room for `size` bytes of text `which`, which the caller fills at once.
EMSCRIPTEN_KEEPALIVE char* nv_buffer(Session* s, int which, int size) {
  std::string& text = s->texts[which];
  text.assign(static_cast<std::size_t>(size), '\0');
  return text.data();
}

// The compile the page follows as one types: the notes, the bar lines, the
// reports and the tokens. Returns 1 when the source was accepted.
EMSCRIPTEN_KEEPALIVE int nv_follow(Session* s, int whole_ticks) {
  const auto ticks = static_cast<std::int16_t>(whole_ticks);
  s->notes.clear(ticks);
  s->reports = std::make_unique<pg::ReportList>(s->texts[kSourceName]);
  nuvor::CompileSettings settings;
  settings.whole_ticks = ticks;
  settings.event_place = &s->place;
  settings.diagnostics = s->reports.get();
  nuvor::NullSink null_sink;
  nuvor::TextWriter console(null_sink);
  const bool accepted = nuvor::compile(s->texts[kSource], s->notes, console, settings);
  s->reports->finish(accepted);
  pg::scan_token_classes(s->texts[kSource], s->tokens);
  return accepted ? 1 : 0;
}

// Only the tokens, for colouring.
EMSCRIPTEN_KEEPALIVE void nv_scan(Session* s) {
  pg::scan_token_classes(s->texts[kSource], s->tokens);
}

EMSCRIPTEN_KEEPALIVE double nv_length_ms(Session* s) {
  return s->notes.length_ms();
}

// nuvor's listing and console text.
EMSCRIPTEN_KEEPALIVE void nv_nuvor(Session* s, int whole_ticks, int trace, int echo) {
  s->listing = pg::run_nuvor(s->texts[kSource], static_cast<std::int16_t>(whole_ticks), trace != 0,
                             echo != 0);
}

// One of nvs2mid's files and its messages: 0 MIDI, 1 MusicXML, 2 events.
EMSCRIPTEN_KEEPALIVE int nv_nvs2mid(Session* s, int whole_ticks, int format) {
  if (format < 0 || format > 2) return 0;
  s->file = pg::run_nvs2mid(s->texts[kSource], s->texts[kSourceName], s->texts[kOutputName],
                            static_cast<pg::ProgramFormat>(format),
                            static_cast<std::int16_t>(whole_ticks));
  return 1;
}

EMSCRIPTEN_KEEPALIVE const void* nv_data(Session* s, int which) {
  switch (which) {
    case kListing:
      return s->listing.listing.data();
    case kConsole:
      return s->listing.console.data();
    case kFile:
      return s->file.file.data();
    case kMessages:
      return s->file.messages.data();
    case kNotes:
      return bytes_of(s->notes.notes());
    case kNoteTimes:
      return bytes_of(s->notes.note_times());
    case kBars:
      return bytes_of(s->notes.bars());
    case kBarTimes:
      return bytes_of(s->notes.bar_times());
    case kReports:
      return bytes_of(s->reports->records());
    case kReportText:
      return s->reports->text().data();
    case kTokens:
      return bytes_of(s->tokens);
  }
  return nullptr;
}

// How many bytes (texts) or numbers (records) nv_data gives.
EMSCRIPTEN_KEEPALIVE int nv_size(Session* s, int which) {
  const auto size = [](const auto& v) { return static_cast<int>(v.size()); };
  switch (which) {
    case kListing:
      return size(s->listing.listing);
    case kConsole:
      return size(s->listing.console);
    case kFile:
      return size(s->file.file);
    case kMessages:
      return size(s->file.messages);
    case kNotes:
      return size(s->notes.notes());
    case kNoteTimes:
      return size(s->notes.note_times());
    case kBars:
      return size(s->notes.bars());
    case kBarTimes:
      return size(s->notes.bar_times());
    case kReports:
      return size(s->reports->records());
    case kReportText:
      return size(s->reports->text());
    case kTokens:
      return size(s->tokens);
  }
  return 0;
}

}  // extern "C"
