// Seeded benchmark pieces: plausible music of a chosen number of notes.
//
// A piece is a run of 4/4 bars written the way people write this notation:
// a melody that walks up and down the scale with octave changes, single
// notes with lengths, dots and ties, rests, chords, tuplets, arpeggios
// written as sequences, rhythm lists (some running over a bar line), bar
// lines, and every few bars a change of tempo, volume, gate, default
// length or key. The same size and seed give the same bytes on every
// machine: the generator uses its own random numbers and no library
// distribution.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvor::bench {

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // True with a chance of `percent` in 100.
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

class PieceGenerator {
 public:
  // `notes`: how many note and rest lines the listing of the piece should
  // hold, at least; the piece ends with the bar that reaches the number.
  PieceGenerator(long notes, std::uint64_t seed) : target_(notes), rng_(seed) {}

  // Appends the next source line, with its line end, to `out`. Returns
  // false, appending nothing, once the piece is complete.
  bool next_line(std::string& out) {
    if (events_ >= target_ && started_) return false;
    std::string line;
    if (!started_) {
      started_ = true;
      line = "T120 :4/4: V12 L8 Q7 O4\n";
      out += line;
      return true;
    }
    if (bars_ % 8 == 0 && bars_ != 0) settings(line);
    const int bars_in_line = 2 + rng_.below(3);
    const bool packed = rng_.chance(40);  // no blanks between elements
    for (int b = 0; b < bars_in_line && events_ < target_; ++b) {
      while (bar_left_ > 0) {
        element(line);
        if (!packed) line += ' ';
      }
      line += packed ? "|" : "| ";
      ++bars_;
      bar_left_ = kWhole;
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    if (rng_.chance(25)) {
      for (char& c : line)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    line += '\n';
    out += line;
    return true;
  }

  // Note and rest lines that the listing holds for what has been generated.
  long notes() const { return events_; }

 private:
  static constexpr int kWhole = 192;

  // prefix, the number, suffix
  static void put(std::string& line, std::string_view prefix, int number, std::string_view suffix) {
    line += prefix;
    line += std::to_string(number);
    line += suffix;
  }

  struct Length {
    std::string_view text;
    int ticks;
    int weight;
  };

  // The settings that change every few bars.
  void settings(std::string& line) {
    switch (rng_.below(6)) {
      case 0:
        put(line, "T", 72 + 4 * rng_.below(25), " ");
        break;
      case 1:
        put(line, "V", 8 + rng_.below(8), " ");
        break;
      case 2:
        put(line, "@V", 60 + rng_.below(60), " ");
        break;
      case 3:
        put(line, "Q", 5 + rng_.below(4), " ");
        break;
      case 4:
        default_ticks_ = rng_.chance(50) ? 24 : 48;
        line += default_ticks_ == 24 ? "L8 " : "L4 ";
        break;
      default: {
        const int n = rng_.below(5);
        if (rng_.chance(50)) {
          put(line, ":#", n, ": ");
        } else {
          put(line, ":-", n, ": ");
        }
        break;
      }
    }
  }

  // One element that fits in what is left of the bar.
  void element(std::string& line) {
    const int roll = rng_.below(100);
    if (roll < 8 && bar_left_ >= 24) {
      chord_note(line);
    } else if (roll < 13 && bar_left_ >= 48) {
      tuplet(line);
    } else if (roll < 18) {
      rhythm_list(line);
    } else if (roll < 22 && bar_left_ >= 36) {
      sequence(line);
    } else if (roll < 30) {
      line += rng_.chance(70) ? 'R' : 'P';
      length(line, true);
      events_ += 1;
    } else {
      melody_tone(line);
      if (rng_.chance(7)) line += "#+-="[rng_.below(4)];
      length(line, true);
      events_ += 1;
    }
  }

  // The next melody note: a step or a small leap, with the octave change
  // it needs written before it (and before `before_letter`, if given).
  void melody_tone(std::string& line, char before_letter = 0) {
    static constexpr int kMoves[] = {-3, -2, -1, -1, -1, 0, 1, 1, 1, 2, 2, 3, 4, -4, 5, -5};
    bool restart = rng_.chance(2);  // a new phrase, placed with O
    if (restart) {
      pos_ = (4 + rng_.below(2)) * 7 + rng_.below(7);
    } else {
      pos_ += kMoves[rng_.below(16)];
    }
    if (pos_ < 3 * 7) pos_ += 7;
    if (pos_ > 6 * 7 + 6) pos_ -= 7;
    const int octave = pos_ / 7;
    if (restart) {
      put(line, "O", octave, " ");
    } else if (octave == octave_ + 1) {
      line += '>';
    } else if (octave == octave_ - 1) {
      line += '<';
    } else if (octave != octave_) {
      put(line, "O", octave, " ");
    }
    octave_ = octave;
    if (before_letter != 0) line += before_letter;
    line += "CDEFGAB"[pos_ % 7];
  }

  // A length that fits in the bar: a number with dots, or none (the
  // default length), sometimes tied.
  void length(std::string& line, bool may_tie) {
    static constexpr Length kLengths[] = {
        {"1", 192, 1}, {"2.", 144, 2}, {"2", 96, 6},  {"4..", 84, 1}, {"4.", 72, 5},
        {"4", 48, 20}, {"8.", 36, 4},  {"8", 24, 24}, {"16.", 18, 1}, {"16", 12, 10},
        {"32", 6, 1},  {"", -1, 14},   {".", -2, 2},
    };
    int total = 0;
    int ticks[std::size(kLengths)];
    for (std::size_t i = 0; i < std::size(kLengths); ++i) {
      int t = kLengths[i].ticks;
      if (t == -1) t = default_ticks_;
      if (t == -2) t = default_ticks_ * 3 / 2;
      ticks[i] = t <= bar_left_ ? t : 0;
      if (ticks[i] != 0) total += kLengths[i].weight;
    }
    int pick = rng_.below(total);
    std::size_t i = 0;
    for (;; ++i) {
      if (ticks[i] == 0) continue;
      if (pick < kLengths[i].weight) break;
      pick -= kLengths[i].weight;
    }
    line += kLengths[i].text;
    if (may_tie && rng_.chance(4)) line += '^';
    bar_left_ -= ticks[i];
  }

  // A parenthesised group of two to four tones built up from the melody
  // note; the octave changes inside the group end with it.
  int chord_tones(std::string& line) {
    melody_tone(line, '(');
    const int tones = 2 + rng_.below(3);
    int octave = octave_;
    int pos = pos_;
    static constexpr int kIntervals[] = {2, 2, 3, 1};
    for (int i = 1; i < tones; ++i) {
      pos += kIntervals[rng_.below(4)];
      if (pos / 7 > octave) {
        line += '>';
        octave = pos / 7;
      }
      line += "CDEFGAB"[pos % 7];
    }
    line += ')';
    return tones;
  }

  void chord_note(std::string& line) {
    const int tones = chord_tones(line);
    static constexpr Length kChordLengths[] = {
        {"1", 192, 1}, {"2", 96, 4}, {"4", 48, 6}, {"4.", 72, 1}, {"8", 24, 3}};
    pick_fixed(line, kChordLengths, std::size(kChordLengths));
    events_ += tones;
  }

  // Three (or five) notes in the time of a quarter or a half.
  void tuplet(std::string& line) {
    const int tones = rng_.chance(80) ? 3 : 5;
    line += '{';
    int pos = pos_;
    for (int i = 0; i < tones; ++i) {
      pos += rng_.below(3) - 1;
      if (pos / 7 != octave_) pos = pos_;
      line += "CDEFGAB"[pos % 7];
    }
    line += '}';
    if (bar_left_ >= 96 && rng_.chance(30)) {
      line += '2';
      bar_left_ -= 96;
    } else {
      line += '4';
      bar_left_ -= 48;
    }
    events_ += tones;
  }

  // An arpeggio: the tones of a group played one after another, all with
  // one length.
  void sequence(std::string& line) {
    const int tones = chord_tones(line);
    int each = 12;
    std::string_view text = "16";
    if (tones * 24 <= bar_left_ && rng_.chance(50)) {
      each = 24;
      text = "8";
    }
    // The group's length in the bar as it sounds; a short bar gets fewer
    // repetitions of the arpeggio than it has room for.
    if (tones * each > bar_left_) each = 12, text = "16";
    line += '*';
    line += text;
    const int used = tones * each <= bar_left_ ? tones * each : bar_left_;
    bar_left_ -= used;
    events_ += tones;
  }

  // A tone or chord played to the rhythm of the notes in brackets; now and
  // then the rhythm runs on over a bar line, written inside the list.
  void rhythm_list(std::string& line) {
    int tones = 1;
    if (rng_.chance(40)) {
      tones = chord_tones(line);
    } else {
      melody_tone(line);
    }
    line += '[';
    int span = bar_left_ >= 48 && rng_.chance(60) ? 48 : 24;
    if (bar_left_ < span) span = bar_left_;
    if (rng_.chance(20) && bar_left_ <= 96) span = bar_left_ + 48;
    bool first = true;
    while (span > 0) {
      if (bar_left_ == 0) {
        line += "|";
        ++bars_;
        bar_left_ = kWhole;
        first = true;
        continue;
      }
      if (!first) line += ' ';
      first = false;
      const int room = span < bar_left_ ? span : bar_left_;
      static constexpr Length kInner[] = {{"8", 24, 6}, {"16", 12, 5}, {"8.", 36, 2}, {"4", 48, 2}};
      int total = 0;
      for (const Length& l : kInner)
        if (l.ticks <= room) total += l.weight;
      int ticks = 6;
      std::string_view text = "32";
      if (total != 0) {
        int pick = rng_.below(total);
        for (const Length& l : kInner) {
          if (l.ticks > room) continue;
          if (pick < l.weight) {
            ticks = l.ticks;
            text = l.text;
            break;
          }
          pick -= l.weight;
        }
      }
      if (rng_.chance(15)) {
        line += 'R';
        events_ += 1;
      } else {
        line += 'C';
        events_ += tones;
      }
      line += text;
      span -= ticks;
      bar_left_ -= ticks;
    }
    line += ']';
  }

  void pick_fixed(std::string& line, const Length* lengths, std::size_t count) {
    int total = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (lengths[i].ticks <= bar_left_) total += lengths[i].weight;
    int pick = rng_.below(total);
    for (std::size_t i = 0; i < count; ++i) {
      if (lengths[i].ticks > bar_left_) continue;
      if (pick < lengths[i].weight) {
        line += lengths[i].text;
        bar_left_ -= lengths[i].ticks;
        return;
      }
      pick -= lengths[i].weight;
    }
  }

  long target_;
  Rng rng_;
  bool started_ = false;
  long events_ = 0;
  long bars_ = 0;
  int bar_left_ = kWhole;
  int default_ticks_ = 24;
  int octave_ = 4;
  int pos_ = 4 * 7;
};

// A whole piece in memory.
inline std::string generate_piece(long notes, std::uint64_t seed, long* note_lines = nullptr) {
  PieceGenerator generator(notes, seed);
  std::string text;
  while (generator.next_line(text)) {
  }
  if (note_lines != nullptr) *note_lines = generator.notes();
  return text;
}

}  // namespace nuvor::bench
