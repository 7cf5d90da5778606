/*
 * Turns the events of a compile into index elements, each stamped with the place, time and
 * signature of that moment. A handler adds its element first and only then moves the clock, the
 * bar or the value in force, so the element shows the state before its own effect. Bar lines also
 * pass through the bar check, whose reports become warnings. At the end finish puts the elements
 * in source order, which the lookups rely on.
 */
#include "lsp/music_index_sink.hpp"

#include <algorithm>

namespace nuvor::lsp {

namespace {

bool before(SourcePlace a, SourcePlace b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

}  // namespace

MusicIndexSink::MusicIndexSink(MusicIndex& index, std::vector<SourceDiagnostic>& diagnostics,
                               const EventPlace& place, std::int16_t whole_ticks)
    : index_(index),
      diagnostics_(diagnostics),
      place_(place),
      clock_(whole_ticks),
      bar_check_(bar_report_out_, whole_ticks) {
  // The index may still hold the last compile's elements. The diagnostics are not cleared here:
  // bar warnings are added to what is already there.
  index_.clear();
  index_.whole_ticks = whole_ticks;
}

// The reference holds only until the next add, which may move the vector's storage. place_ is read
// at this moment, so the compile must have set it before sending the event.
IndexedElement& MusicIndexSink::add(ElementKind kind) {
  IndexedElement& e = index_.elements.emplace_back();
  e.at = place_.element;
  e.length = place_.length;
  e.tick = clock_.ticks();
  e.seconds = clock_.seconds();
  e.bar = bar_;
  e.tick_in_bar = tick_in_bar_;
  e.kind = kind;
  e.time_num = time_num_;
  e.time_den = time_den_;
  e.have_time = have_time_;
  return e;
}

void MusicIndexSink::advance(std::int16_t step) {
  clock_.advance(step);
  if (step > 0) tick_in_bar_ += step;
}

void MusicIndexSink::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                          std::int16_t velocity, bool sharp_names) {
  IndexedElement& e = add(ElementKind::kNote);
  e.value[0] = note;
  e.value[1] = step;
  e.value[2] = gate;
  e.value[3] = velocity;
  e.sharp_names = sharp_names;
  advance(step);
}

void MusicIndexSink::pause(std::int16_t step, std::int16_t gate) {
  IndexedElement& e = add(ElementKind::kRest);
  e.value[1] = step;
  e.value[2] = gate;
  advance(step);
}

void MusicIndexSink::bar(std::int16_t number, std::int16_t ticks) {
  // Taken before the element is added, the size is the index the bar line is about to get.
  index_.bar_lines.push_back(static_cast<std::uint32_t>(index_.elements.size()));
  IndexedElement& e = add(ElementKind::kBar);
  e.value[0] = number;
  e.value[1] = ticks;
  // The check tells of a report only by its count, so the count before and after shows whether
  // this bar was the one reported.
  const long reported = bar_check_.reported();
  bar_check_.bar(number, ticks);
  e.pickup = bar_check_.last_was_pickup();
  if (bar_check_.reported() != reported) {
    e.fits = false;
    SourceDiagnostic& d = diagnostics_.emplace_back();
    d.at = place_.element;
    d.severity = Severity::kWarning;
    d.message = bar_check_.last_report();
    // A sequence's bar says why it counts short, at the same bar line.
    if (!bar_check_.last_note().empty()) {
      d.related = RelatedPlace{{}, place_.element, bar_check_.last_note(), 0, 0};
    }
    // The index is kept in 16 bits, so it stops at 32767 instead of turning negative.
    e.value[2] = static_cast<std::int16_t>(std::min<std::size_t>(index_.bar_reports.size(), 32767));
    index_.bar_reports.push_back(bar_check_.last_report());
  }
  // Changed last, so the bar line itself belongs to the bar it closes: the line from bar 2 to bar
  // 3 has bar 2 and value[0] 3.
  bar_ = number;
  tick_in_bar_ = 0;
}

void MusicIndexSink::key_signature(std::int16_t count, bool sharps) {
  IndexedElement& e = add(ElementKind::kKeySignature);
  e.value[0] = count;
  e.value[1] = sharps ? 1 : 0;
}

void MusicIndexSink::time_signature(std::int16_t numerator, std::int16_t denominator) {
  bar_check_.time_signature(numerator, denominator);
  IndexedElement& e = add(ElementKind::kTimeSignature);
  e.value[0] = numerator;
  e.value[1] = denominator;
  // The element above keeps the old signature in time_num and time_den and the new one in value;
  // elements from here on carry the new one.
  time_num_ = numerator;
  time_den_ = denominator;
  have_time_ = true;
}

void MusicIndexSink::volume(std::int16_t velocity) {
  IndexedElement& e = add(ElementKind::kVolume);
  e.value[0] = velocity;
  e.before = velocity_;
  velocity_ = velocity;
}

void MusicIndexSink::tempo(std::int16_t tempo) {
  IndexedElement& e = add(ElementKind::kTempo);
  e.value[0] = tempo;
  e.before = tempo_;
  tempo_ = tempo;
  clock_.set_tempo(tempo);
}

void MusicIndexSink::quoted_text(std::string_view bytes) {
  // The words may come in several pieces; in_text_ joins them into one element and one entry of
  // texts.
  if (!in_text_) {
    IndexedElement& e = add(ElementKind::kText);
    e.value[0] = static_cast<std::int16_t>(std::min<std::size_t>(index_.texts.size(), 32767));
    index_.texts.emplace_back();
    in_text_ = true;
  }
  // A title longer than a line is cut: it names a section, it is not one.
  constexpr std::size_t kLongestTitle = 200;
  std::string& words = index_.texts.back();
  // Counted in bytes: with 190 held, at most 10 more are taken, and past 200 nothing is added.
  words.append(bytes.substr(0, kLongestTitle - std::min(kLongestTitle, words.size())));
}

void MusicIndexSink::quoted_text_end() {
  // Empty quotes bring no words, so the empty call makes their element here.
  if (!in_text_) quoted_text({});
  in_text_ = false;
}

namespace {

// Chords, rhythm lists and ties bring a place out of order now and then, a
// few elements back: an insertion sort puts those right in one pass. Should
// the moves pass a few per element (a source written to defeat it) the
// stable sort takes over. Both keep the order of the events at one place.
void sort_by_place(std::vector<IndexedElement>& elements) {
  // For 100 elements that is 864 moves; the 64 leaves short lists some room.
  const std::size_t budget = 8 * elements.size() + 64;
  std::size_t moves = 0;
  for (std::size_t i = 1; i < elements.size(); ++i) {
    if (!before(elements[i].at, elements[i - 1].at)) continue;
    const IndexedElement moving = elements[i];
    std::size_t j = i;
    while (j > 0 && before(moving.at, elements[j - 1].at)) {
      elements[j] = elements[j - 1];
      --j;
      if (++moves > budget) {
        // The element in hand must be put back before the other sort starts, or it would be lost
        // and its neighbour stand twice.
        elements[j] = moving;
        std::stable_sort(
            elements.begin(), elements.end(),
            [](const IndexedElement& a, const IndexedElement& b) { return before(a.at, b.at); });
        return;
      }
    }
    elements[j] = moving;
  }
}

}  // namespace

void MusicIndexSink::finish() {
  auto& elements = index_.elements;
  const bool sorted = std::is_sorted(
      elements.begin(), elements.end(),
      [](const IndexedElement& a, const IndexedElement& b) { return before(a.at, b.at); });
  if (sorted) return;
  sort_by_place(elements);
  // Sorting changes the positions that bar_lines holds, so it is built again. texts and
  // bar_reports stay as they are, since the elements carry their indices with them.
  index_.bar_lines.clear();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].kind == ElementKind::kBar)
      index_.bar_lines.push_back(static_cast<std::uint32_t>(i));
  }
}

}  // namespace nuvor::lsp
