/*
 * Builds one version of the live music from the files on disk: it reads them, compiles them with a
 * note table and a bar clock fed the same events, and packs the results as JSON members.
 * LiveBuilder::build() takes the source or the piece path, and both end in show(). Between calls
 * the builder carries the texts, lines and notes of the last version that gave music. A failed
 * save leaves these as they were, so the next good one is compared with what the pages still show.
 * Nothing here locks that state, so builds must run one at a time.
 */
#include "live/live_version.hpp"

#include <unistd.h>

#include <memory>
#include <string_view>

#include "compile/compile.hpp"
#include "core/compiler_diagnostics.hpp"
#include "core/fanout_sink.hpp"
#include "io/byte_io.hpp"
#include "io/line_feed_sink.hpp"
#include "io/text_writer.hpp"
#include "live/bar_clock.hpp"
#include "live/file_snapshot.hpp"
#include "live/json_text.hpp"
#include "live/live_page.hpp"
#include "live/note_table.hpp"
#include "live/text_lines.hpp"
#include "piece/piece_file.hpp"

namespace nuvor {

namespace {

// Text written with line feeds alone, into a string.
class TextInto {
 public:
  explicit TextInto(std::string& out) : bytes_(out), lines_(bytes_), writer_(lines_) {}
  TextWriter& writer() { return writer_; }
  // The writer is flushed before the line sink ends, or its buffered text would come too late.
  // Call it before the target string is read or returned.
  void finish() {
    writer_.flush();
    lines_.finish();
  }

 private:
  // Declaration order matters: each member is constructed over the one above it.
  StringSink bytes_;
  LineFeedSink lines_;
  TextWriter writer_;
};

// The music's JSON members (LiveMusic::data).
std::string music_data(std::int16_t whole_ticks, const NoteTable& notes, const std::string& bars,
                       const std::string& parts, std::int64_t edit_tick) {
  return "\"wholeTicks\":" + std::to_string(whole_ticks) + ",\"tempos\":" + notes.tempos_json() +
         ",\"bars\":" + bars + ",\"parts\":" + parts + ",\"editTick\":" + std::to_string(edit_tick);
}

std::string file_title(const std::string& name) {
  // With no slash, rfind gives npos and adding 1 wraps to 0, so "a.nvs" stays whole, while
  // "songs/a.nvs" gives "a.nvs".
  return name.substr(name.rfind('/') + 1);
}

// A source's compile with its messages in nvs2mid's words.
struct CheckedCompile {
  bool faulty = false;
  SourcePlace first_error;
};

// `place` must be the object the listeners in `sink` were given, since the compile reports through
// it where each event came from. Console output is dropped; only diagnostics reach `messages`.
CheckedCompile compile_with_messages(std::string_view text, const std::string& shown_name,
                                     EventSink& sink, EventPlace& place, TextWriter& messages,
                                     std::int16_t whole_ticks) {
  TextLines lines(text);
  CompilerDiagnostics diagnostics(messages, shown_name, &lines, false);
  FirstErrorPlace errors(diagnostics);
  NullSink nowhere;
  TextWriter console(nowhere);
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  settings.event_place = &place;
  settings.diagnostics = &errors;
  const bool accepted = compile(text, sink, console, settings);
  // Goes to `diagnostics` directly, past `errors`, so this closing message is not recorded as the
  // first error's place.
  if (!accepted) diagnostics.error(diagnostics.last_report_place(), "the compile stopped here");
  return {!accepted || diagnostics.syntax_errors() > 0, errors.first()};
}

}  // namespace

LiveBuilder::LiveBuilder(std::string name, std::int16_t whole_ticks, std::string live_script,
                         std::string sound)
    : name_(std::move(name)),
      whole_ticks_(whole_ticks),
      live_script_(std::move(live_script)),
      sound_(std::move(sound)) {}

LiveVersion LiveBuilder::build() {
  LiveVersion built = is_piece_file(name_) ? build_piece() : build_source();
  if (built.music) compiled_once_ = true;
  return built;
}

void LiveBuilder::show(LiveMusic& music, const std::string& title, std::string_view shown,
                       const NoteTable& notes) {
  music.page = live_page(title, live_script_, sound_);
  auto lines = std::make_shared<const ShownLines>(shown);
  auto encoded = std::make_shared<const std::vector<std::int64_t>>(notes.encoded());
  // The closure holds its own shared pointers, so it can still run after the builder has moved on
  // to later versions.
  music.all = [lines, encoded] {
    return "\"notes\":" + NoteTable::change_json(nullptr, *encoded) +
           ",\"text\":" + ShownLines::change_json(nullptr, *lines);
  };
  // Compared before the members are replaced below. If version 1 gave music, 2 failed and 3
  // compiles, the change runs from 1 to 3, matching the server's `change_base`, which is then 1.
  if (shown_ && notes_) {
    music.changed = "\"notes\":" + NoteTable::change_json(&*notes_, *encoded) +
                    ",\"text\":" + ShownLines::change_json(&*shown_, *lines);
  }
  shown_ = std::move(lines);
  notes_ = std::move(encoded);
}

LiveVersion LiveBuilder::build_source() {
  LiveVersion built;
  built.inputs = {name_};
  std::string text;
  if (std::string problem = read_file_snapshot(name_, text); !problem.empty()) {
    built.report.messages = "nvs2mid: " + problem + "\n";
    built.report.kept_last = true;
    return built;
  }
  const auto last = last_texts_.find(name_);
  const SourcePlace edited =
      last == last_texts_.end() ? SourcePlace{} : first_difference(last->second, text);

  EventPlace place;
  NoteTable notes(&place);
  BarClock clock(&place, edited);
  FanoutSink all{&notes, &clock};
  TextInto messages(built.report.messages);
  const CheckedCompile checked =
      compile_with_messages(text, name_, all, place, messages.writer(), whole_ticks_);
  messages.finish();
  built.report.error = checked.first_error;
  // A faulty first version goes on and is served with its errors, as there is no earlier music to
  // keep.
  if (checked.faulty && compiled_once_) {
    built.report.kept_last = true;
    return built;
  }
  notes.finish();

  LiveMusic music;
  music.data = music_data(whole_ticks_, notes, clock.bar_ticks_json(),
                          "[{\"name\":\"\",\"program\":0,\"drums\":false}]", clock.edit_bar_tick());
  show(music, file_title(name_), text, notes);
  // Moved only after show(), which reads `text` through a view.
  last_texts_[name_] = std::move(text);
  built.music = std::move(music);
  return built;
}

LiveVersion LiveBuilder::build_piece() {
  LiveVersion built;
  built.inputs = watched_inputs(name_);
  // Assumed until the end, so every early return reports that the music was not replaced.
  built.report.kept_last = true;
  std::string piece_text;
  if (std::string problem = read_file_snapshot(name_, piece_text); !problem.empty()) {
    built.report.messages = "nvs2mid: " + problem + "\n";
    return built;
  }
  const PieceFileResult parsed = parse_piece_file(
      piece_text, name_, [](const std::string& path) { return ::access(path.c_str(), R_OK) == 0; });
  for (const std::string& error : parsed.errors) built.report.messages += error + "\n";
  if (!parsed.ok()) return built;
  const Piece& piece = parsed.piece;

  // Keyed by path, so parts naming the same file share one text. All are read before any is
  // compiled.
  std::map<std::string, std::string> texts;
  for (const PiecePart& part : piece.parts) {
    std::string& text = texts[part.path];
    if (std::string problem = read_file_snapshot(part.path, text); !problem.empty()) {
      built.report.messages += "nvs2mid: " + problem + "\n";
      return built;
    }
  }
  // Each part compiled for its notes and messages; the bars are the first
  // part's, which sets the tempos, and the edit is the first changed
  // part's. The text shown is the piece file's, so the notes point nowhere
  // in it.
  TextInto messages(built.report.messages);
  NoteTable notes(nullptr);
  bool faulty = false;
  std::string bars;
  std::string parts = "[";
  std::int64_t edit_tick = -1;
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    const PiecePart& part = piece.parts[i];
    const std::string& text = texts[part.path];
    const auto last = last_texts_.find(part.path);
    const SourcePlace edited =
        last == last_texts_.end() ? SourcePlace{} : first_difference(last->second, text);
    EventPlace place;
    // Once a part has given an edit tick, later clocks get an empty place. If part 0 gives -1 and
    // part 1 gives 384, 384 stands whatever part 2 changed.
    BarClock clock(&place, edit_tick < 0 ? edited : SourcePlace{});
    notes.begin_part(static_cast<int>(i), part.transpose, i == 0, nullptr);
    FanoutSink both{&notes, &clock};
    // The compile stands left of ||, so a fault in one part doesn't skip the others and their
    // messages. Only `faulty` is kept: an error's place in a part means nothing in the piece text
    // shown.
    faulty = compile_with_messages(text, part.source, both, place, messages.writer(), whole_ticks_)
                 .faulty ||
             faulty;
    if (i == 0) bars = clock.bar_ticks_json();
    if (edit_tick < 0) edit_tick = clock.edit_bar_tick();
    parts += std::string(i > 0 ? "," : "") + "{\"name\":" + json_string(part.name) +
             ",\"program\":" + std::to_string(part.program) +
             ",\"drums\":" + (part.drums ? "true" : "false") + "}";
  }
  parts += "]";
  messages.finish();
  if (faulty && compiled_once_) return built;
  notes.finish();

  LiveMusic music;
  // With no parts the loop leaves `bars` empty, and "[0]" keeps the JSON valid with one bar at
  // tick 0.
  music.data = music_data(whole_ticks_, notes, bars.empty() ? "[0]" : bars, parts, edit_tick);
  show(music, piece.name.empty() ? file_title(name_) : piece.name, piece_text, notes);
  for (auto& [path, text] : texts) last_texts_[path] = std::move(text);
  built.report.kept_last = false;
  built.music = std::move(music);
  return built;
}

std::vector<std::string> watched_inputs(const std::string& name) {
  std::vector<std::string> inputs{name};
  if (!is_piece_file(name)) return inputs;
  std::string text;
  if (!read_file_snapshot(name, text).empty()) return inputs;
  // Every path is accepted and parse errors are ignored, so a part missing from the disk isn't
  // refused here and can still be watched for.
  const PieceFileResult parsed =
      parse_piece_file(text, name, [](const std::string&) { return true; });
  for (const PiecePart& part : parsed.piece.parts) inputs.push_back(part.path);
  return inputs;
}

}  // namespace nuvor
