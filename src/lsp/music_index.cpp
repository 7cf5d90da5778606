/*
 * Finds the elements at or before a place by binary search, which needs the elements sorted by
 * place already.
 */
#include "lsp/music_index.hpp"

#include <algorithm>

namespace nuvor::lsp {

namespace {

bool before(SourcePlace a, SourcePlace b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

}  // namespace

void MusicIndex::clear() {
  elements.clear();
  texts.clear();
  bar_lines.clear();
  bar_reports.clear();
}

std::pair<std::size_t, std::size_t> MusicIndex::at_or_before(SourcePlace at) const {
  const auto by_place = [](const IndexedElement& e, SourcePlace p) { return before(e.at, p); };
  auto last =
      std::upper_bound(elements.begin(), elements.end(), at,
                       [](SourcePlace p, const IndexedElement& e) { return before(p, e.at); });
  if (last == elements.begin()) return {0, 0};
  // Several elements may share a place, so a second search goes back to the first of them. With
  // columns 1, 5, 5 and 9 on a line, column 7 gives {1, 3}.
  const SourcePlace found = std::prev(last)->at;
  if (found.line != at.line) return {0, 0};
  const auto first = std::lower_bound(elements.begin(), last, found, by_place);
  return {static_cast<std::size_t>(first - elements.begin()),
          static_cast<std::size_t>(last - elements.begin())};
}

}  // namespace nuvor::lsp
