#include "formats/midi_import/source_writer.hpp"

#include <algorithm>
#include <limits>

namespace nuvor::import {

namespace {

// Gates tried in this order after the one in force: the usual ones first.
constexpr int kGateOrder[] = {7, 8, 6, 5, 4, 3, 2, 1, 0};

bool ends_in_digit(const std::string& text) {
  return !text.empty() && text.back() >= '0' && text.back() <= '9';
}

}  // namespace

SourceWriter::SourceWriter(const Conductor& conductor, const LengthTable& lengths,
                           const VoiceSettings& settings, ByteSink& sink, ImportMessages& messages)
    : conductor_(conductor),
      lengths_(lengths),
      settings_(settings),
      sink_(sink),
      messages_(messages),
      bars_(conductor.times(), lengths.whole()),
      tuplets_(lengths.whole(), lengths) {}

void SourceWriter::warn(std::string_view what) {
  ++warnings_;
  if (warnings_ <= ImportMessages::kPerPart) {
    messages_.warn(settings_.name, bars_.bar_number(), what);
  } else if (warnings_ == ImportMessages::kPerPart + 1) {
    messages_.warn(settings_.name, 0, "further warnings of this part are left out");
  }
}

void SourceWriter::add(const Chord& chord) {
  if (waiting_count_ == kWaiting) write_first(chord.onset);
  if (waiting_first_ + waiting_count_ == waiting_.size()) {
    std::copy_n(waiting_.begin() + static_cast<std::ptrdiff_t>(waiting_first_), waiting_count_,
                waiting_.begin());
    waiting_first_ = 0;
  }
  waiting_[waiting_first_ + waiting_count_++] = chord;
}

// The first waiting chord, or the tuplet it starts; `after` is the onset of
// the chord after the waiting ones.
void SourceWriter::write_first(std::int64_t after) {
  std::size_t written = 1;
  const std::span<const Chord> run = waiting();
  rest_until(run[0].onset);
  const Tuplet tuplet =
      tuplets_.find(run, after, TupletRules{gate_eighths_, settings_.exact, next_mark()});
  if (tuplet.chords > 0) {
    write_tuplet(tuplet);
    written = static_cast<std::size_t>(tuplet.chords);
  } else {
    write_chord(run[0], run.size() > 1 ? run[1].onset : after);
  }
  waiting_first_ += written;
  waiting_count_ -= written;
  if (waiting_count_ == 0) waiting_first_ = 0;
}

void SourceWriter::text(std::int64_t time, std::string_view bytes) {
  std::string kept;
  for (char c : bytes) kept += c == '"' ? '\'' : c;  // a text cannot hold a double quote
  while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
  if (kept.empty()) return;
  texts_.emplace_back(std::max(time, cursor_), std::move(kept));
}

bool SourceWriter::finish(std::int64_t end) {
  while (waiting_count_ > 0) {
    write_first(std::max(end, waiting().back().onset + 1));
  }
  rest_until(std::max(end, cursor_));
  marks_at_cursor();
  if (out_.empty() || out_.back() != '\n') out_ += '\n';
  flush();
  return !failed_;
}

void SourceWriter::flush() {
  if (out_.empty()) return;
  if (!sink_.write(out_.data(), out_.size())) failed_ = true;
  out_.clear();
}

std::int64_t SourceWriter::next_mark() const {
  std::int64_t next = bars_.next_bar();
  if (settings_.tempos && tempo_at_ < conductor_.tempos().size()) {
    next = std::min(next, conductor_.tempos()[tempo_at_].time);
  }
  if (time_at_ < conductor_.times().size())
    next = std::min(next, conductor_.times()[time_at_].time);
  if (settings_.keys && key_at_ < conductor_.keys().size()) {
    next = std::min(next, conductor_.keys()[key_at_].time);
  }
  if (text_at_ < texts_.size()) next = std::min(next, texts_[text_at_].first);
  return next;
}

void SourceWriter::write_tempo(const TempoMark& mark) {
  const double exact = 60'000'000.0 / mark.micros;
  auto tempo = static_cast<std::int64_t>(exact + 0.5);
  if (tempo < 4) {
    warn("a tempo of " + std::to_string(exact) + " is slower than the slowest MIDI tempo (T4)");
    tempo = 4;
  } else if (tempo > 32767) {
    warn("a tempo of " + std::to_string(tempo) + " is faster than a source can write");
    tempo = 32767;
  } else if ((60'000'000u + static_cast<std::uint32_t>(tempo) / 2) /
                 static_cast<std::uint32_t>(tempo) !=
             mark.micros) {
    warn("the tempo " + std::to_string(exact) + " lies between two whole numbers: written T" +
         std::to_string(tempo));
  }
  out_ += 'T';
  out_ += std::to_string(tempo);
  out_ += ' ';
}

// Everything due at or before the cursor, in the order the compile needs:
// the bar line, the signatures, the tempo, then the text.
void SourceWriter::marks_at_cursor() {
  if (!started_) write_texts();
  if (bars_.next_bar() <= cursor_) {
    while (bars_.next_bar() <= cursor_) bars_.advance();
    out_ += "|\n";
    speller_.bar_line();
    if (out_.size() > 4096) flush();
  }
  const auto& times = conductor_.times();
  while (time_at_ < times.size() && times[time_at_].time <= cursor_) {
    out_ += ':' + std::to_string(times[time_at_].numerator) + '/' +
            std::to_string(times[time_at_].denominator) + ": ";
    ++time_at_;
  }
  const auto& keys = conductor_.keys();
  while (key_at_ < keys.size() && keys[key_at_].time <= cursor_) {
    if (settings_.keys) {
      out_ += key_signature_text(keys[key_at_].sharps) + ' ';
      speller_.key(keys[key_at_].sharps);
    }
    ++key_at_;
  }
  const auto& tempos = conductor_.tempos();
  while (tempo_at_ < tempos.size() && tempos[tempo_at_].time <= cursor_) {
    const bool late = tempos[tempo_at_].time < cursor_;
    if (settings_.tempos) {
      if (late) warn("a tempo change inside a note is written where the note ends");
      write_tempo(tempos[tempo_at_]);
    }
    ++tempo_at_;
  }
  write_texts();
}

// The texts due at the cursor as one quoted text (two in a row would be a
// syntax error), the source's own first.
void SourceWriter::write_texts() {
  std::string text;
  if (!started_) {
    started_ = true;
    text = header_;
  }
  while (text_at_ < texts_.size() && texts_[text_at_].first <= cursor_) {
    if (!text.empty()) text += '\n';
    text += texts_[text_at_].second;
    ++text_at_;
  }
  if (text_at_ == texts_.size()) {
    texts_.clear();
    text_at_ = 0;
  }
  if (!text.empty()) {
    // The line end before the closing quote keeps the text on a line of
    // its own in the listing.
    out_ += '"';
    out_ += text;
    out_ += "\n\"\n";
  }
}

void SourceWriter::rest_until(std::int64_t time) {
  marks_at_cursor();
  while (cursor_ < time) {
    const std::int64_t until = std::min(time, next_mark());
    while (cursor_ < until) {
      const auto left = static_cast<int>(std::min<std::int64_t>(until - cursor_, 1 << 20));
      int ticks = lengths_.longest_within(left, LengthTable::Kind::kPlain);
      if (ticks == 0) ticks = lengths_.longest_within(left, LengthTable::Kind::kAny);
      out_ += 'R';
      out_ += lengths_.text(ticks);
      out_ += ' ';
      cursor_ += ticks;
    }
    marks_at_cursor();
  }
}

// Whether some gate (or a tie, or a one-note sequence) makes a note of
// `length` sound exactly `gate` ticks.
bool SourceWriter::gate_fits(int length, int gate, bool single, Choice& choice) const {
  choice.length = length;
  auto try_gate = [&](int eighths) {
    if (length * eighths / 8 == gate) {
      choice.gate_eighths = eighths;
      choice.form = Form::kPlain;
      return true;
    }
    return false;
  };
  if (try_gate(gate_eighths_)) return true;
  for (int eighths : kGateOrder) {
    if (try_gate(eighths)) return true;
  }
  if (length * 9 / 8 == gate) {
    choice.gate_eighths = gate_eighths_;
    choice.form = Form::kTie;
    return true;
  }
  if (!single) return false;
  auto try_sequence = [&](int eighths) {
    if (length * eighths / 8 + 1 == gate) {
      choice.gate_eighths = eighths;
      choice.form = Form::kSequence;
      return true;
    }
    return false;
  };
  if (try_sequence(gate_eighths_)) return true;
  for (int eighths : kGateOrder) {
    if (try_sequence(eighths)) return true;
  }
  return false;
}

SourceWriter::Choice SourceWriter::choose(const Chord& chord, std::int64_t next_onset) {
  Choice choice;
  choice.gate_eighths = gate_eighths_;
  const std::int64_t gap = next_onset - chord.onset;
  const int step = static_cast<int>(std::min<std::int64_t>(gap, LengthTable::kMaxTicks));
  // Room up to the next bar line or setting, unless the note sounds past it.
  const std::int64_t mark = next_mark();
  std::int64_t room_ticks = gap;
  if (mark > chord.onset && mark - chord.onset < gap) {
    room_ticks = mark - chord.onset;
  }
  const int room = static_cast<int>(std::min<std::int64_t>(room_ticks, LengthTable::kMaxTicks));
  const bool single = chord.count == 1;
  if (!settings_.exact) {
    const int held = std::max(1, std::min(chord.gate, room));
    // Played notes are written by the time to the next one, unless they
    // were let go before half of it (staccato, or a rest after).
    int length = 2 * chord.gate >= room && lengths_.readable(room)
                     ? room
                     : lengths_.longest_within(held, LengthTable::Kind::kReadable);
    if (length == 0) length = lengths_.longest_within(room, LengthTable::Kind::kAny);
    choice.length = std::max(length, 1);
    return choice;
  }
  if (chord.gate > step) {
    // Sounding into the next chord: only the full step with a long gate.
    if (lengths_.writable(step) && gate_fits(step, chord.gate, single, choice)) return choice;
    warn("a note that sounds " + std::to_string(chord.gate - step) +
         " ticks into the next one is written tied");
    choice.length =
        lengths_.writable(step) ? step : lengths_.longest_within(step, LengthTable::Kind::kAny);
    choice.form = Form::kTie;
    return choice;
  }
  // Up to the next bar line or setting first; a note that fits no length
  // there may still sound past it.
  for (const int limit : {room, step}) {
    if (lengths_.writable(limit) && gate_fits(limit, chord.gate, single, choice)) return choice;
    for (const auto kind : {LengthTable::Kind::kPlain, LengthTable::Kind::kAny}) {
      // A tie sounds nine eighths of its length: a length a little shorter
      // than the gate may still give it.
      const int shortest = std::max(1, (chord.gate - 1) * 8 / 9);
      for (int length = limit; length >= shortest; --length) {
        const bool ok =
            kind == LengthTable::Kind::kPlain ? lengths_.plain(length) : lengths_.writable(length);
        if (ok && gate_fits(length, chord.gate, single, choice)) return choice;
      }
    }
    if (room == step) break;
  }
  int length = lengths_.longest_within(std::min(chord.gate, room), LengthTable::Kind::kAny);
  if (length == 0) length = 1;
  warn("no length sounds " + std::to_string(chord.gate) + " ticks: written as " +
       std::to_string(length));
  choice.length = length;
  choice.gate_eighths = 8;
  choice.form = Form::kPlain;
  return choice;
}

void SourceWriter::write_tones(const Chord& chord) {
  if (chord.count > 1) {
    out_ += '(';
    speller_.open_chord();
  }
  std::string tones;
  for (int i = 0; i < chord.count; ++i) {
    if (ends_in_digit(tones)) tones += ' ';
    if (!speller_.write(chord.pitches[static_cast<std::size_t>(i)], tones)) {
      warn("note " + std::to_string(chord.pitches[static_cast<std::size_t>(i)]) +
           " is below the lowest the notation writes (13), left out");
    }
  }
  out_ += tones;
  if (chord.count > 1) {
    out_ += ')';
    speller_.close_chord();
  } else if (ends_in_digit(tones)) {
    out_ += ' ';
  }
}

void SourceWriter::write_velocity(int velocity) {
  if (velocity == velocity_) return;
  if (velocity % 8 == 0 && velocity / 8 <= 15) {
    out_ += 'V' + std::to_string(velocity / 8) + ' ';
  } else {
    out_ += "@V" + std::to_string(velocity) + ' ';
  }
  velocity_ = velocity;
}

void SourceWriter::write_tuplet(const Tuplet& tuplet) {
  const std::span<const Chord> run = waiting();
  const Chord& first = run[0];
  if (tuplet.gate_eighths != gate_eighths_) {
    out_ += 'Q' + std::to_string(tuplet.gate_eighths) + ' ';
    gate_eighths_ = tuplet.gate_eighths;
  }
  write_velocity(first.velocity);
  std::string tones = "{";
  bool rest_before = false;
  for (int i = 0; i < tuplet.tones; ++i) {
    const int chord = tuplet.chord_of[static_cast<std::size_t>(i)];
    const bool rest = chord < 0;
    if (i > 0 && (rest || rest_before || ends_in_digit(tones))) tones += ' ';
    rest_before = rest;
    // The finder takes only notes the speller writes.
    if (rest || !speller_.write(run[static_cast<std::size_t>(chord)].pitches[0], tones)) {
      tones += 'R';
    }
  }
  out_ += tones;
  out_ += '}';
  out_ += std::to_string(tuplet.number);
  out_.append(static_cast<std::size_t>(tuplet.dots), '.');
  if (tuplet.tie) out_ += '^';
  out_ += ' ';
  cursor_ = first.onset + tuplet.span;
}

void SourceWriter::write_chord(const Chord& chord, std::int64_t next_onset) {
  rest_until(chord.onset);
  const Choice choice = choose(chord, next_onset);
  if (choice.gate_eighths != gate_eighths_) {
    out_ += 'Q' + std::to_string(choice.gate_eighths) + ' ';
    gate_eighths_ = choice.gate_eighths;
  }
  write_velocity(chord.velocity);
  const std::size_t before = out_.size();
  write_tones(chord);
  if (out_.size() == before ||
      (chord.count == 1 && out_.back() == ' ' && out_.size() == before + 1)) {
    // Nothing could be written: the time passes as a rest.
    out_.resize(before);
    return;
  }
  if (choice.form == Form::kSequence) out_ += '*';
  out_ += lengths_.text(choice.length);
  if (choice.form == Form::kTie) out_ += '^';
  out_ += ' ';
  cursor_ = chord.onset + choice.length;
}

}  // namespace nuvor::import
