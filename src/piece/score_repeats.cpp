#include "piece/score_repeats.hpp"

#include <optional>

namespace nuvor {

namespace {

bool same_place_in_form(const FormTurn& a, const FormTurn& b) {
  return a.section == b.section && a.ending == b.ending && a.repeat_start == b.repeat_start &&
         a.repeat_end == b.repeat_end;
}

bool inside(const FormRepeat& repeat, std::size_t turn) {
  return turn >= repeat.first && turn < repeat.first + repeat.span();
}

// Every turn of the repeat whole bars, as many in every part.
bool on_bar_lines(const FormRepeat& repeat, const std::vector<std::vector<TurnShape>>& parts) {
  for (std::size_t t = repeat.first; t < repeat.first + repeat.span(); ++t) {
    for (const std::vector<TurnShape>& shapes : parts) {
      if (t >= shapes.size() || !shapes[t].whole_bars || shapes[t].bars == 0) return false;
      if (shapes[t].bars != parts.front()[t].bars) return false;
    }
  }
  return true;
}

struct MarkedKinds {
  bool tempo = false;
  bool key = false;
  bool time = false;
  bool dynamics = false;
};

// The marks in force where a turn starts, the marks written there over
// those the reader comes with.
ScoreMarks read_at_start(const ScoreMarks& coming, const ScoreMarks& opening,
                         const MarkedKinds& marked) {
  ScoreMarks read = coming;
  if (marked.tempo) read.tempo = opening.tempo;
  if (marked.key) read.fifths = opening.fifths;
  if (marked.time) {
    read.beats = opening.beats;
    read.beat_type = opening.beat_type;
  }
  if (marked.dynamics) read.dynamics = opening.dynamics;
  return read;
}

bool reads_right(const ScoreMarks& read, const TurnShape& turn, bool tempos) {
  const ScoreMarks& need = turn.opening;
  return (!tempos || read.tempo == need.tempo) && read.fifths == need.fifths &&
         read.beats == need.beats && read.beat_type == need.beat_type &&
         (!turn.sounds || read.dynamics == need.dynamics);
}

ScoreMarks after(const TurnShape& turn, const ScoreMarks& at_start) {
  ScoreMarks marks = turn.closing;
  if (!turn.sounds) marks.dynamics = at_start.dynamics;
  return marks;
}

// The first turn of the form that a pass reads with a mark not as the form
// plays it, with the repeats `written` written with signs.
std::optional<std::size_t> first_misread(const std::vector<TurnShape>& shapes,
                                         const std::vector<FormRepeat>& repeats,
                                         const std::vector<bool>& written, bool tempos) {
  // The marks written at each turn's start, as the score is written.
  std::vector<MarkedKinds> marked(shapes.size());
  ScoreMarks in_force;
  for (const WrittenTurn& w : written_turns(shapes.size(), repeats, written)) {
    const TurnShape& turn = shapes[w.turn];
    MarkedKinds& kinds = marked[w.turn];
    kinds.tempo = turn.opening.tempo != in_force.tempo;
    kinds.key = turn.opening.fifths != in_force.fifths;
    kinds.time =
        turn.opening.beats != in_force.beats || turn.opening.beat_type != in_force.beat_type;
    kinds.dynamics = turn.sounds && turn.opening.dynamics != in_force.dynamics;
    in_force = after(turn, read_at_start(in_force, turn.opening, kinds));
  }
  // Then read as it plays.
  const std::vector<std::size_t> from = played_from(shapes.size(), repeats, written);
  ScoreMarks reading;
  for (std::size_t t = 0; t < shapes.size(); ++t) {
    const std::size_t w = from[t];
    const ScoreMarks read = read_at_start(reading, shapes[w].opening, marked[w]);
    if (!reads_right(read, shapes[t], tempos)) return t;
    reading = after(shapes[t], read);
  }
  return std::nullopt;
}

// The repeat a misread turn belongs to, or the last one written before it.
std::optional<std::size_t> blamed(const std::vector<FormRepeat>& repeats,
                                  const std::vector<bool>& written, std::size_t turn) {
  std::optional<std::size_t> found;
  for (std::size_t r = 0; r < repeats.size(); ++r) {
    if (written[r] && repeats[r].first <= turn) found = r;
    if (written[r] && inside(repeats[r], turn)) return r;
  }
  return found;
}

}  // namespace

bool forms_agree(const Piece& piece) {
  if (piece.parts.empty()) return false;
  const std::vector<FormTurn>& first = piece.parts.front().form;
  if (first.empty()) return false;
  for (const PiecePart& part : piece.parts) {
    if (part.form.size() != first.size()) return false;
    for (std::size_t t = 0; t < first.size(); ++t) {
      if (!same_place_in_form(part.form[t], first[t])) return false;
    }
  }
  return true;
}

std::vector<bool> choose_repeats(const std::vector<FormRepeat>& repeats,
                                 const std::vector<std::vector<TurnShape>>& parts) {
  std::vector<bool> written(repeats.size());
  for (std::size_t r = 0; r < repeats.size(); ++r) written[r] = on_bar_lines(repeats[r], parts);
  // Each round writes one more repeat out, so this ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t p = 0; p < parts.size() && !changed; ++p) {
      const std::optional<std::size_t> turn = first_misread(parts[p], repeats, written, p == 0);
      if (!turn) continue;
      const std::optional<std::size_t> repeat = blamed(repeats, written, *turn);
      if (!repeat) continue;
      written[*repeat] = false;
      changed = true;
    }
  }
  return written;
}

PiecePart part_as_written(const PiecePart& part, const std::vector<WrittenTurn>& marks) {
  PiecePart written = part;
  written.form.clear();
  for (const WrittenTurn& turn : marks) written.form.push_back(part.form[turn.turn]);
  return written;
}

}  // namespace nuvor
