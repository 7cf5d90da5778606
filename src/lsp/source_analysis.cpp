#include "lsp/source_analysis.hpp"

#include <algorithm>

#include "compile/compile.hpp"
#include "core/compiler_diagnostics.hpp"
#include "core/diagnostics.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "lsp/music_index_sink.hpp"

namespace nuvor::lsp {

namespace {

// The bracket that closes `open`, and the name the parse gives it.
char closer_of(char open) {
  switch (open) {
    case '(':
      return ')';
    case '{':
      return '}';
    default:
      return ']';
  }
}

std::string_view bracket_name(char open) {
  switch (open) {
    case '(':
      return "chord";
    case '{':
      return "tuplet";
    default:
      return "rhythm list";
  }
}

// Where a closing bracket goes when the piece ends inside the group: right
// after the last thing written, not on the empty line after it.
SourcePlace end_of_music(const TextDocument& document) {
  const std::string& text = document.text();
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n' ||
                     text[end - 1] == '\r'))
    --end;
  return document.place_of(end);
}

class DiagnosticsCollector final : public Diagnostics {
 public:
  DiagnosticsCollector(const TextDocument& document, std::vector<SourceDiagnostic>& out)
      : document_(document), out_(out) {}

  void warning(DiagnosticId what, SourcePlace at) override {
    last_ = at;
    SourceDiagnostic& d = out_.emplace_back();
    d.at = at;
    d.severity = Severity::kWarning;
    d.message = warning_in_words(what);
  }

  void syntax_error(SourcePlace at, std::string_view found,
                    std::span<const std::string_view> expected, OpenBracket open) override {
    last_ = at;
    SourceDiagnostic& d = out_.emplace_back();
    d.at = at;
    d.severity = Severity::kError;
    d.message = syntax_error_in_words(found, expected);
    if (open.bracket == 0) return;
    d.related = RelatedPlace{{}, open.at, std::string(open_bracket_in_words(open.bracket))};
    // The one mechanical fix: where only the group's closing bracket may
    // stand, put it there.
    const std::string closer(1, closer_of(open.bracket));
    if (std::find(expected.begin(), expected.end(), closer) == expected.end()) return;
    const SourcePlace where = found == "EOF" ? end_of_music(document_) : at;
    d.fix = SourceFix{"close the " + std::string(bracket_name(open.bracket)) + " with " + closer,
                      where, where, closer};
  }

  // A hint for a habit of another notation: nvs2mid's words, its fix as
  // related information and, where one edit mends it, that edit. It spans
  // the characters of the habit, on one line.
  void hint(const Hint& hint) override {
    SourceDiagnostic& d = out_.emplace_back();
    d.at = hint.at;
    d.end = SourcePlace{hint.at.line, hint.at.column + hint.length};
    d.severity = Severity::kWarning;
    d.message = hint.words + " [-W" + std::string(diagnostic_info(hint.id).name) + "]";
    d.related = RelatedPlace{{}, hint.at, hint.fix};
    if (!hint.replacement.empty()) d.fix = SourceFix{hint.fix, d.at, d.end, hint.replacement};
  }

  SourcePlace last() const { return last_; }

 private:
  const TextDocument& document_;
  std::vector<SourceDiagnostic>& out_;
  SourcePlace last_;
};

}  // namespace

void analyse_source(const TextDocument& document, SourceAnalysis& analysis,
                    std::int16_t whole_ticks) {
  analysis.diagnostics.clear();
  EventPlace place;
  DiagnosticsCollector collected(document, analysis.diagnostics);
  MusicIndexSink index(analysis.index, analysis.diagnostics, place, whole_ticks);
  NullSink nowhere;
  TextWriter console(nowhere);
  CompileSettings settings;
  settings.whole_ticks = whole_ticks;
  settings.diagnostics = &collected;
  settings.event_place = &place;
  const HintSwitches every_hint;
  settings.hints = &every_hint;
  analysis.accepted = compile(document.text(), index, console, settings);
  index.finish();
  if (!analysis.accepted) {
    SourceDiagnostic& d = analysis.diagnostics.emplace_back();
    d.at = collected.last();
    d.severity = Severity::kError;
    d.message = "the compile stopped here";
  }
}

}  // namespace nuvor::lsp
