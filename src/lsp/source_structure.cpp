/*
 * Turns the index of a compiled source, or its bare text, into the JSON an editor asks for:
 * outline, folds, bar numbers and coloured tokens. The outline and the folds both start from the
 * same two lists of byte offsets, the spans of the bars and the starts of the quoted texts, and
 * turn offsets into protocol positions last. The bar numbers come straight from the indexed bar
 * lines, while the semantic tokens need no index and rescan the text. Nothing is kept between
 * calls, so document and index must belong to the same state of the text.
 */
#include "lsp/source_structure.hpp"

#include <algorithm>

#include "lsp/source_tokens.hpp"

namespace nuvor::lsp {

namespace {

// Symbol kinds of the protocol.
constexpr int kNamespaceSymbol = 3;
constexpr int kNumberSymbol = 16;

// Where each bar begins and ends: from the end of the bar line before it
// (or the start) to the end of its own bar line; the last bar runs to the
// end of the text when music follows the last bar line.
struct BarSpan {
  // The number the bar line before it announced, or 1 for the first bar.
  std::int32_t number;
  std::size_t from;
  // One past the last byte, so a bar's `to` is the next bar's `from`.
  std::size_t to;
};

// Bar lines at offsets 10 and 20 that open bars 2 and 3, in a text of 30 bytes with a note at the
// end, give 1: 0 to 11, 2: 11 to 21 and 3: 21 to 30.
std::vector<BarSpan> bar_spans(const TextDocument& document, const MusicIndex& index) {
  std::vector<BarSpan> spans;
  std::size_t from = 0;
  std::int32_t number = 1;
  for (const std::uint32_t i : index.bar_lines) {
    const IndexedElement& line = index.elements[i];
    const std::size_t at = document.offset_of(line.at);
    spans.push_back({number, from, at + 1});
    from = at + 1;
    // A bar line's value is the number of the bar it opens, so it names the next span, not the one
    // just pushed.
    number = line.value[0];
  }
  // The test is on elements, not bytes: blanks after the last bar line make no further bar. A
  // source without bar lines is one bar if it has any element, and none if it is empty.
  const bool music_after =
      !index.elements.empty() &&
      (index.bar_lines.empty() || index.bar_lines.back() + 1 < index.elements.size());
  if (music_after) spans.push_back({number, from, document.text().size()});
  return spans;
}

// The sections: each text's offset, in order.
std::vector<std::size_t> section_starts(const TextDocument& document, const MusicIndex& index) {
  std::vector<std::size_t> starts;
  for (const IndexedElement& e : index.elements) {
    if (e.kind == ElementKind::kText) starts.push_back(document.offset_of(e.at));
  }
  return starts;
}

Json range_of(const TextDocument& document, std::size_t from, std::size_t to) {
  return to_json(Range{document.position_of(from), document.position_of(to)});
}

Json bar_symbol(const TextDocument& document, const BarSpan& bar) {
  // The selection is where the bar starts: its first non-blank character.
  std::size_t first = bar.from;
  const std::string& text = document.text();
  // A bar of nothing but blanks leaves `first` at its end, and the selection below is then empty
  // but still inside the bar.
  while (first < bar.to &&
         (text[first] == ' ' || text[first] == '\t' || text[first] == '\n' || text[first] == '\r'))
    ++first;
  return Json{{"name", "bar " + std::to_string(bar.number)},
              {"kind", kNumberSymbol},
              {"range", range_of(document, bar.from, bar.to)},
              {"selectionRange", range_of(document, first, std::min(first + 1, bar.to))}};
}

}  // namespace

// One cursor, `bar`, runs through all the loops, so each bar is placed once and in order. A bar
// goes by its end alone: with texts at 0 and 30, a bar from 20 to 41 is listed under the second.
Json document_symbols(const TextDocument& document, const MusicIndex& index) {
  const std::vector<BarSpan> bars = bar_spans(document, index);
  const std::vector<std::size_t> sections = section_starts(document, index);
  Json symbols = Json::array();
  std::size_t bar = 0;
  for (; bar < bars.size() && (sections.empty() || bars[bar].to <= sections.front()); ++bar)
    symbols.push_back(bar_symbol(document, bars[bar]));
  // Counts the texts in step with `sections`, which was filled by the same test on the same
  // elements, so the index stays in range.
  std::size_t text = 0;
  for (const IndexedElement& e : index.elements) {
    if (e.kind != ElementKind::kText) continue;
    const std::size_t from = sections[text];
    const std::size_t to = text + 1 < sections.size() ? sections[text + 1] : document.text().size();
    Json children = Json::array();
    for (; bar < bars.size() && bars[bar].to <= to; ++bar)
      children.push_back(bar_symbol(document, bars[bar]));
    // For a text element the value is an index into `texts`. The protocol wants a symbol's name
    // not to be empty, so an empty text shows as its two quotes.
    const std::string& words = index.texts[static_cast<std::size_t>(e.value[0])];
    symbols.push_back({{"name", words.empty() ? std::string("\"\"") : words},
                       {"kind", kNamespaceSymbol},
                       {"range", range_of(document, from, to)},
                       {"selectionRange", range_json(document, e.at, token_end(document, e.at))},
                       {"children", std::move(children)}});
    ++text;
  }
  // Bars that a text cuts through belong to none.
  for (; bar < bars.size(); ++bar) symbols.push_back(bar_symbol(document, bars[bar]));
  return symbols;
}

Json folding_ranges(const TextDocument& document, const MusicIndex& index) {
  Json folds = Json::array();
  auto fold = [&](std::size_t from, std::size_t to, const char* kind) {
    const Position start = document.position_of(from);
    Position end = document.position_of(to);
    // A fold ends on the last line that holds some of it.
    if (end.character == 0 && end.line > start.line) --end.line;
    if (end.line <= start.line) return;
    Json range{{"startLine", start.line}, {"endLine", end.line}};
    if (kind != nullptr) range["kind"] = kind;
    folds.push_back(std::move(range));
  };
  const std::vector<std::size_t> sections = section_starts(document, index);
  for (std::size_t i = 0; i < sections.size(); ++i)
    fold(sections[i], i + 1 < sections.size() ? sections[i + 1] : document.text().size(), "region");
  const std::vector<BarSpan> bars = bar_spans(document, index);
  // The last group may be short: 19 bars give groups of 8, 8 and 3, the last ending with bar index
  // min(19, 24) - 1 = 18.
  for (std::size_t i = 0; i < bars.size(); i += kBarsPerFold)
    fold(bars[i].from, bars[std::min(bars.size(), i + kBarsPerFold) - 1].to, nullptr);
  return folds;
}

Json inlay_hints(const TextDocument& document, const MusicIndex& index, Range range) {
  Json hints = Json::array();
  const SourcePlace from = document.place_of(range.start);
  const SourcePlace to = document.place_of(range.end);
  const auto before = [](SourcePlace a, SourcePlace b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  };
  // The binary search relies on `bar_lines` being in source order, as does the early end of the
  // loop below.
  const auto first = std::lower_bound(
      index.bar_lines.begin(), index.bar_lines.end(), from,
      [&](std::uint32_t i, SourcePlace p) { return before(index.elements[i].at, p); });
  for (auto it = first; it != index.bar_lines.end(); ++it) {
    const IndexedElement& line = index.elements[*it];
    // A bar line exactly at the end of the range still gets its hint.
    if (before(to, line.at)) break;
    const Position after = document.position_of(document.offset_of(line.at) + 1);
    hints.push_back({{"position", to_json(after)},
                     {"label", std::to_string(line.value[0])},
                     {"paddingLeft", true},
                     {"tooltip", "bar " + std::to_string(line.value[0]) + " begins"}});
  }
  return hints;
}

Json semantic_tokens(const TextDocument& document) {
  std::vector<std::uint32_t> data;
  Position last{0, 0};
  auto add = [&](std::size_t from, std::size_t to, TokenClass kind) {
    const Position start = document.position_of(from);
    const Position end = document.position_of(to);
    // Empty stretches, such as a blank line inside a quoted text, are dropped before `last` moves,
    // because the next token must count from the last one really sent.
    if (end.line != start.line || end.character <= start.character) return;
    data.push_back(start.line - last.line);
    data.push_back(start.line == last.line ? start.character - last.character : start.character);
    data.push_back(end.character - start.character);
    data.push_back(static_cast<std::uint32_t>(kind));
    data.push_back(0);
    last = start;
  };
  const std::string& text = document.text();
  for_each_token(text, 0, [&](const SourceToken& token) {
    if (token.kind == TokenClass::kOther) return true;
    std::size_t from = token.offset;
    const std::size_t end = token.offset + token.bytes;
    // One token a line: a text's line breaks split it.
    while (from < end) {
      // The stretch stops before the line break, or at the token's end if that comes first; the
      // next one starts past the break.
      std::size_t line_end = text.find('\n', from);
      if (line_end == std::string::npos || line_end > end) line_end = end;
      add(from, line_end, token.kind);
      from = line_end + 1;
    }
    return true;
  });
  return Json{{"data", std::move(data)}};
}

}  // namespace nuvor::lsp
