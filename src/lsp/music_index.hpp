// What one compile of a source made, kept in order of the source so that the
// element under the cursor is a binary search away: every note, rest, bar
// line, directive and quoted text with its place, its time and what was in
// force there. Built by a sink beside the compile (MusicIndexSink); its
// vectors keep their room from one compile to the next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/source_place.hpp"

namespace nuvor::lsp {

enum class ElementKind : std::uint8_t {
  kNote,
  kRest,
  kBar,
  kKeySignature,
  kTimeSignature,
  kVolume,
  kTempo,
  kText,
};

struct IndexedElement {
  SourcePlace at;      // the element that made the event
  SourcePlace length;  // the length entry that gave its step (notes and rests)
  std::int64_t tick = 0;
  double seconds = 0;
  std::int32_t bar = 1;  // the bar it sounds in
  std::int32_t tick_in_bar = 0;
  ElementKind kind = ElementKind::kNote;
  bool sharp_names = false;
  bool fits = true;     // a bar line: the bar it closes fits its time signature
  bool pickup = false;  // a bar line: the bar it closes is a first bar, short: an upbeat
  // Note: pitch, step, gate, velocity. Rest: -, step, gate. Bar line: the
  // bar it opens, the ticks of the bar it closes, its report in
  // `bar_reports` when it does not fit. Key: count, sharps (0/1).
  // Time: numerator, denominator. Volume: velocity. Tempo: tempo. Text: the
  // index of its words in `texts`. The last two of each entry keep the
  // value in force before the element (tempo, volume) for the hover.
  std::int16_t value[4] = {0, 0, 0, 0};
  std::int16_t before = 0;
  std::int16_t time_num = 4;  // the time signature in force
  std::int16_t time_den = 4;
  bool have_time = false;
};

struct MusicIndex {
  std::int16_t whole_ticks = 192;
  std::vector<IndexedElement> elements;  // sorted by place, then by time
  std::vector<std::string> texts;        // the words of each quoted text
  std::vector<std::uint32_t> bar_lines;  // indices of the bar lines in `elements`, in order
  std::vector<std::string> bar_reports;  // the bar check's words for each bar that does not fit

  void clear();
  // The elements that start at `at`, or failing that the last one that
  // starts on the same line before it: [first, last).
  std::pair<std::size_t, std::size_t> at_or_before(SourcePlace at) const;
};

}  // namespace nuvor::lsp
