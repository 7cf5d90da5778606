#include "live/live_version.hpp"

#include <unistd.h>

#include <memory>
#include <string_view>

#include "compile/compile.hpp"
#include "core/compiler_diagnostics.hpp"
#include "core/fanout_sink.hpp"
#include "events/event_spool.hpp"
#include "events/piece_extent.hpp"
#include "formats/page/page_writer.hpp"
#include "formats/roll/roll_pictures.hpp"
#include "io/byte_io.hpp"
#include "io/line_feed_sink.hpp"
#include "io/text_writer.hpp"
#include "live/bar_clock.hpp"
#include "live/file_snapshot.hpp"
#include "live/text_lines.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"
#include "piece/piece_roll.hpp"

namespace nuvor {

namespace {

// The policy a served page adds to the written page's: its event stream,
// from the server that gave it, and nothing else.
constexpr std::string_view kServedPolicy = "connect-src 'self'";

// Text written with line feeds alone, into a string.
class TextInto {
 public:
  explicit TextInto(std::string& out) : bytes_(out), lines_(bytes_), writer_(lines_) {}
  TextWriter& writer() { return writer_; }
  void finish() {
    writer_.flush();
    lines_.finish();
  }

 private:
  StringSink bytes_;
  LineFeedSink lines_;
  TextWriter writer_;
};

// The page's roll and text boxes, cut from the page as the page writer
// frames them.
void cut_boxes(LiveMusic& music) {
  constexpr std::string_view kRollOpens = "<div id=\"roll\">\n";
  constexpr std::string_view kTextOpens = "</div>\n<div id=\"source\">\n";
  constexpr std::string_view kTextCloses = "</div>\n</main>";
  const std::string& page = music.page;
  const std::size_t roll = page.find(kRollOpens);
  const std::size_t text = page.find(kTextOpens, roll);
  const std::size_t end = page.find(kTextCloses, text);
  if (roll == std::string::npos || text == std::string::npos || end == std::string::npos) return;
  const std::size_t roll_from = roll + kRollOpens.size();
  const std::size_t text_from = text + kTextOpens.size();
  music.roll = page.substr(roll_from, text - roll_from);
  music.text = page.substr(text_from, end - text_from);
}

std::string file_title(const std::string& name) {
  return name.substr(name.rfind('/') + 1);
}

// A source's compile with its messages in nvs2mid's words.
struct CheckedCompile {
  bool faulty = false;
  SourcePlace first_error;
};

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
  if (!accepted) diagnostics.error(diagnostics.last_report_place(), "the compile stopped here");
  return {!accepted || diagnostics.syntax_errors() > 0, errors.first()};
}

// The parts of a piece, from the copies read for this version.
class TextSources final : public PartSources {
 public:
  explicit TextSources(const std::map<std::string, std::string>& texts) : texts_(texts) {}
  ByteSource* open(const PiecePart& part) override {
    const auto found = texts_.find(part.path);
    if (found == texts_.end()) return nullptr;
    source_ = std::make_unique<MemorySource>(found->second);
    return source_.get();
  }
  bool close() override { return true; }

 private:
  const std::map<std::string, std::string>& texts_;
  std::unique_ptr<MemorySource> source_;
};

}  // namespace

LiveBuilder::LiveBuilder(std::string name, std::int16_t whole_ticks, std::string live_script)
    : name_(std::move(name)), whole_ticks_(whole_ticks), live_script_(std::move(live_script)) {}

std::string LiveBuilder::add_on_script(std::uint64_t version) const {
  return "window.nuvorLiveVersion = " + std::to_string(version) + ";\n" + live_script_;
}

LiveVersion LiveBuilder::build(std::uint64_t version) {
  LiveVersion built = is_piece_file(name_) ? build_piece(version) : build_source(version);
  if (built.music) compiled_once_ = true;
  return built;
}

LiveVersion LiveBuilder::build_source(std::uint64_t version) {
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
  PieceExtent extent;
  EventSpool spool(&place);
  BarClock clock(&place, edited);
  FanoutSink all{&extent, &spool, &clock};
  TextInto messages(built.report.messages);
  const CheckedCompile checked =
      compile_with_messages(text, name_, all, place, messages.writer(), whole_ticks_);
  messages.finish();
  built.report.error = checked.first_error;
  if (checked.faulty && compiled_once_) {
    built.report.kept_last = true;
    return built;
  }

  LiveMusic music;
  const std::string script = add_on_script(version);
  const PageAddOns add_ons{kServedPolicy, script};
  {
    TextInto page(music.page);
    EventPlace replayed;
    PageWriter writer(page.writer(), file_title(name_), whole_ticks_, extent, &replayed, {},
                      &add_ons);
    spool.replay(writer, &replayed);
    MemorySource shown(text);
    writer.finish(shown);
    page.finish();
  }
  cut_boxes(music);
  music.bars = clock.bar_ticks_json();
  music.edit_tick = clock.edit_bar_tick();
  last_texts_[name_] = std::move(text);
  built.music = std::move(music);
  return built;
}

LiveVersion LiveBuilder::build_piece(std::uint64_t version) {
  LiveVersion built;
  built.inputs = watched_inputs(name_);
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

  std::map<std::string, std::string> texts;
  for (const PiecePart& part : piece.parts) {
    std::string& text = texts[part.path];
    if (std::string problem = read_file_snapshot(part.path, text); !problem.empty()) {
      built.report.messages += "nvs2mid: " + problem + "\n";
      return built;
    }
  }
  // Each part compiled for its messages; the bars are the first part's,
  // which sets the tempos, and the edit is the first changed part's.
  TextInto messages(built.report.messages);
  bool faulty = false;
  std::string bars;
  std::int64_t edit_tick = -1;
  for (std::size_t i = 0; i < piece.parts.size(); ++i) {
    const PiecePart& part = piece.parts[i];
    const std::string& text = texts[part.path];
    const auto last = last_texts_.find(part.path);
    const SourcePlace edited =
        last == last_texts_.end() ? SourcePlace{} : first_difference(last->second, text);
    EventPlace place;
    BarClock clock(&place, edit_tick < 0 ? edited : SourcePlace{});
    faulty = compile_with_messages(text, part.source, clock, place, messages.writer(), whole_ticks_)
                 .faulty ||
             faulty;
    if (i == 0) bars = clock.bar_ticks_json();
    if (edit_tick < 0) edit_tick = clock.edit_bar_tick();
  }
  messages.finish();
  if (faulty && compiled_once_) return built;

  LiveMusic music;
  const std::string script = add_on_script(version);
  const PageAddOns add_ons{kServedPolicy, script};
  {
    TextInto page(music.page);
    write_page_head(page.writer(), piece.name.empty() ? file_title(name_) : piece.name, {},
                    &add_ons);
    SinglePicture picture(page.writer());
    TextSources sources(texts);
    NullSink nowhere;
    TextWriter warnings(nowhere);
    write_piece_roll(piece, sources, picture, warnings, whole_ticks_);
    MemorySource shown(piece_text);
    write_page_tail(page.writer(), shown, &add_ons);
    page.finish();
  }
  cut_boxes(music);
  music.bars = bars.empty() ? "[0]" : bars;
  music.edit_tick = edit_tick;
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
  const PieceFileResult parsed =
      parse_piece_file(text, name, [](const std::string&) { return true; });
  for (const PiecePart& part : parsed.piece.parts) inputs.push_back(part.path);
  return inputs;
}

}  // namespace nuvor
