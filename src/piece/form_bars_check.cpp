/*
 * Counts the bars of the sources that the parts' forms cut and reports sections that end past
 * them. check_form_bars walks the turns of every voice, and bars_of compiles a turn's source into
 * a BarCounter that keeps nothing but the count. Counts are held by path, so a source shared by
 * many sections is compiled once; messages are held by line, which also sorts them.
 */
#include "piece/form_bars_check.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "compile/compile.hpp"
#include "piece/part_play.hpp"
#include "piece/voice_merge.hpp"

namespace nuvor {

namespace {

// The bars a compile begins: one at each bar line, and the last when
// anything follows the last bar line.
class BarCounter final : public EventListener {
 public:
  // Two bar lines with a note after the second give 3; without that note they give 2, so a closing
  // bar line adds no empty bar.
  long bars() const { return lines_ + (open_ ? 1 : 0); }

  void note(std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool) override { open_ = true; }
  void pause(std::int16_t, std::int16_t) override { open_ = true; }
  void bar(std::int16_t, std::int16_t) override {
    ++lines_;
    open_ = false;
  }

 private:
  long lines_ = 0;
  bool open_ = false;
};

std::optional<long> bars_of(const PiecePart& part, const FormTurn& turn, PartSources& sources) {
  ByteSource* source = sources.open(turn_source(part, turn));
  if (source == nullptr) return std::nullopt;
  NullSink nothing;
  auto quiet = std::make_unique<TextWriter>(nothing);  // the compile's reports come with the MIDI
  BarCounter counter;
  compile(*source, counter, *quiet, CompileSettings{});
  // A count is dropped when the close fails, since the compile may not have seen the whole source.
  if (!sources.close()) return std::nullopt;
  return counter.bars();
}

std::string bars_text(const FormTurn& turn) {
  return turn.from == turn.to ? "bar " + std::to_string(turn.from)
                              : "bars " + std::to_string(turn.from) + "-" + std::to_string(turn.to);
}

}  // namespace

void check_form_bars(const Piece& piece, std::string_view file_name, PartSources& sources,
                     std::vector<std::string>& errors) {
  std::map<std::string, std::optional<long>> counted;  // by path
  std::map<int, std::string> found;                    // by line, one each
  for (const PiecePart& whole : piece.parts) {
    for (const PiecePart* voice : voices_of(whole)) {
      const PiecePart& part = *voice;
      for (const FormTurn& turn : part.form) {
        if (turn.to == 0 || found.contains(turn.line)) continue;
        // A failed count is stored too, as an empty optional, so an unreadable source isn't tried
        // again for later sections.
        auto [at, fresh] = counted.try_emplace(turn.path);
        if (fresh) at->second = bars_of(part, turn, sources);
        const std::optional<long> bars = at->second;
        if (!bars) {
          found[turn.line] = "can't read " + turn.source;
          continue;
        }
        // Bars 5-8 of a source that holds 6 are reported; bars 5-6 pass.
        if (turn.to <= *bars) continue;
        found[turn.line] = std::string(file_name) + ":" + std::to_string(turn.line) + ": section " +
                           turn.section + " names " + bars_text(turn) + ", but " + turn.source +
                           " holds " + std::to_string(*bars) + (*bars == 1 ? " bar" : " bars");
      }
    }
  }
  for (auto& [line, message] : found) errors.push_back(std::move(message));
}

}  // namespace nuvor
