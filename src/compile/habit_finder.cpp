#include "compile/habit_finder.hpp"

#include <array>
#include <initializer_list>
#include <string_view>

namespace nuvor {

namespace {

constexpr char kCtrlZ = 26;

constexpr bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_note_letter(char c) {
  return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g');
}

// A character that, outside text and comments, starts and closes nothing
// the finder looks for, and only ends a word: a digit or a printable mark
// other than those that open a comment, text or a pair, or mark an octave.
constexpr std::array<bool, 256> kQuiet = [] {
  std::array<bool, 256> quiet{};
  constexpr std::string_view kTelling = "\"/#:[%',";
  for (char c = '!'; c < 0x7F; ++c) {
    quiet[static_cast<unsigned char>(c)] = !is_letter(c) && kTelling.find(c) == kTelling.npos;
  }
  return quiet;
}();

bool is_quiet(char c) {
  return kQuiet[static_cast<unsigned char>(c)];
}

// A row's words or fix with each "{}" filled in turn.
std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> parts) {
  std::string text;
  auto part = parts.begin();
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern.compare(at, 2, "{}") == 0 && part != parts.end()) {
      text += *part++;
      ++at;
    } else {
      text += pattern[at];
    }
  }
  return text;
}

// Whether a word of letters stands as notes do: inside a chord, tuplet or
// rhythm list, after an octave mark or before a length, a dot, a tie or an
// accidental ("{fff}2", "(ff)4", "pp8"). A dynamics mark stands alone.
bool written_as_notes(char before, char after) {
  constexpr std::string_view kBefore = "({[<>_*";
  constexpr std::string_view kAfter = ")}]*.^#+-=";
  return kBefore.find(before) != std::string_view::npos ||
         kAfter.find(after) != std::string_view::npos || is_digit(after);
}

// The common velocities of the dynamics marks, as MIDI players map them.
struct Dynamic {
  std::string_view mark;
  std::string_view velocity;
};
constexpr Dynamic kDynamics[] = {
    {"ppp", "16"}, {"pp", "33"}, {"mp", "64"}, {"mf", "80"}, {"ff", "112"}, {"fff", "127"},
};

// A comment's text as the fix shows it: short, on one line.
std::string shown_comment(std::string_view text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void HabitFinder::feed(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size && !ended_; ++i) {
    if (can_take_plain()) {
      i += take_plain_run(bytes + i, size - i);
      if (i == size) return;
    }
    const char c = bytes[i];
    if (c == '\r') continue;  // the text-stream rule: carriage returns are not there
    if (c == kCtrlZ) {
      finish();
      return;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 || byte >= 0xC0) ++column_;  // a continuation byte is no new character
    const SourcePlace at{line_, column_};
    if (in_text_) {
      if (c == '"') {
        in_text_ = false;
        prev2_ = prev_ = Seen{' ', at};
      }
    } else if (c == '"') {
      if (in_comment_) {
        comment_fits_ = false;  // a comment can't hold a quote
        end_comment();
      }
      if (word_length_ > 0) end_word(c, at);
      take(' ', at);  // the text stands between words, as a blank would
      in_text_ = true;
    } else {
      take(c, at);
    }
    if (c == '\n') {
      ++line_;
      column_ = 0;
      line_blank_ = true;
    }
  }
}

// Whether the bytes that follow can take the plain way: outside text, a
// comment and a waiting z, after a character that opens no pair ("//", "#"
// at a line's start, "|:" and ":|", "[1").
bool HabitFinder::can_take_plain() const {
  if (in_text_ || in_comment_ || z_waiting_) return false;
  const char c = prev_.c;
  return c != '/' && c != '#' && c != ':' && c != '[';
}

// Music is mostly note letters, lengths, dots, octave marks, brackets and
// bar lines: among these a letter only grows the word and any other only
// ends it, so the run at the start of `bytes` is taken without the checks
// the rest need. Stops before any other character, and before the one after
// a lone z (its digits are counted the usual way). Gives how many it took.
std::size_t HabitFinder::take_plain_run(const char* bytes, std::size_t size) {
  // Every character of the run is one column: the n-th stands at column_ + 1 + n.
  std::size_t n = 0;
  for (; n < size; ++n) {
    const char c = bytes[n];
    if (is_letter(c)) {
      if (word_length_ == 0) {
        word_at_ = SourcePlace{line_, column_ + 1 + static_cast<std::uint32_t>(n)};
        word_all_notes_ = true;
        before_word_ = n > 0 ? bytes[n - 1] : prev_.c;
      }
      if (word_length_ < kWordKept) word_[word_length_] = c;
      ++word_length_;
      word_all_notes_ = word_all_notes_ && is_note_letter(c);
    } else if (!is_quiet(c)) {
      break;
    } else if (word_length_ > 0) {
      end_word(c, SourcePlace{line_, column_ + 1 + static_cast<std::uint32_t>(n)});
      if (z_waiting_) break;
    }
  }
  if (n == 0) return 0;
  column_ += static_cast<std::uint32_t>(n);
  line_blank_ = false;
  hash_opens_line_ = false;
  prev2_ = n >= 2 ? Seen{bytes[n - 2], {line_, column_ - 1}} : prev_;
  prev_ = Seen{bytes[n - 1], {line_, column_}};
  return n;
}

void HabitFinder::take(char c, SourcePlace at) {
  if (in_comment_) {
    if (c == '\n') {
      end_comment();
    } else {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80 || byte >= 0xC0) ++comment_length_;
      if (comment_text_.size() < kCommentKept) {
        comment_text_ += c;
      } else {
        comment_fits_ = false;
      }
    }
    prev2_ = prev_;
    prev_ = Seen{c, at};
    return;
  }
  if (is_letter(c)) {
    if (word_length_ == 0) {
      word_at_ = at;
      word_all_notes_ = true;
      before_word_ = prev_.c;
    }
    if (word_length_ < kWordKept) word_[word_length_] = c;
    ++word_length_;
    word_all_notes_ = word_all_notes_ && is_note_letter(c);
  } else if (word_length_ > 0) {
    end_word(c, at);
  }
  if (z_waiting_) {
    if (is_digit(c) && z_digits_.size() < 6) {
      z_digits_ += c;
    } else if (!is_digit(c)) {
      z_waiting_ = false;
      // Z n,m is a setting of the notation; anything else was a rest.
      if (c != ',' || z_digits_.empty()) {
        give(DiagnosticId::kHabitRestZ, z_at_, static_cast<std::uint32_t>(1 + z_digits_.size()), {},
             fill_in(diagnostic_info(DiagnosticId::kHabitRestZ).fix,
                     {"R" + z_digits_, "z" + z_digits_}),
             "R" + z_digits_);
      }
    }
  }
  check_pair(prev_, c, at);
  if (c == '%' && !in_comment_) {
    in_comment_ = true;
    comment_mark_ = "%";
    comment_at_ = at;
    comment_length_ = 1;
    comment_text_.clear();
    comment_fits_ = true;
    word_length_ = 0;
    z_waiting_ = false;
  }
  const bool starts_line = line_blank_;
  if (!is_blank(c) && c != '\n') line_blank_ = false;
  prev2_ = prev_;
  prev_ = Seen{c, at};
  // A '#' that opens its line is the start of a shell or Python comment
  // rather than a sharp when a blank or a word follows it.
  hash_opens_line_ = c == '#' && starts_line;
}

void HabitFinder::check_pair(const Seen& before, char c, SourcePlace at) {
  if (before.c == '/' && c == '/') {
    in_comment_ = true;
    comment_mark_ = "//";
    comment_at_ = before.at;
    comment_length_ = 2;
    comment_text_.clear();
    comment_fits_ = true;
    word_length_ = 0;
    z_waiting_ = false;
    return;
  }
  if (before.c == '#' && hash_opens_line_ && (is_blank(c) || is_letter(c) || c == '\n')) {
    in_comment_ = true;
    comment_mark_ = "#";
    comment_at_ = before.at;
    comment_length_ = 1;
    comment_text_.clear();
    comment_fits_ = true;
    word_length_ = 0;
    z_waiting_ = false;
    if (c != '\n') {
      comment_text_ += c;
      ++comment_length_;
    } else {
      end_comment();
    }
    return;
  }
  // "|:" opens a repeat unless a key or time signature follows the colon.
  if (prev2_.c == '|' && before.c == ':' && !(is_digit(c) || c == '#' || c == '+' || c == '-')) {
    give(DiagnosticId::kHabitRepeat, prev2_.at, 2,
         "|:", std::string(diagnostic_info(DiagnosticId::kHabitRepeat).fix), "|");
  }
  // ":|" closes one unless the colon closes a signature, after its number.
  if (before.c == ':' && c == '|' && !is_digit(prev2_.c)) {
    give(DiagnosticId::kHabitRepeat, before.at, 2, ":|",
         std::string(diagnostic_info(DiagnosticId::kHabitRepeat).fix), "|");
  }
  if (before.c == '[' && is_digit(c)) {
    const char ending[] = {'[', c, '\0'};
    give(DiagnosticId::kHabitEnding, before.at, 2, ending,
         std::string(diagnostic_info(DiagnosticId::kHabitEnding).fix), {});
  }
  (void)at;
}

void HabitFinder::end_word(char after, SourcePlace after_at) {
  const std::size_t length = word_length_;
  word_length_ = 0;
  const std::string_view word(word_, length < kWordKept ? length : kWordKept);
  if (length == 2 && word[0] >= 'A' && word[0] <= 'G' && word[1] == 'b') {
    const std::string letter(1, word[0]);
    give(DiagnosticId::kHabitFlatB, word_at_, 2, {},
         fill_in(diagnostic_info(DiagnosticId::kHabitFlatB).fix, {letter, letter}), letter + "-");
    return;
  }
  // Every dynamics mark starts with p, m or f.
  const bool may_be_dynamic = word[0] == 'p' || word[0] == 'm' || word[0] == 'f';
  if (length <= 3 && may_be_dynamic && !written_as_notes(before_word_, after)) {
    for (const Dynamic& dynamic : kDynamics) {
      if (word != dynamic.mark) continue;
      give(DiagnosticId::kHabitDynamics, word_at_, static_cast<std::uint32_t>(length), {},
           fill_in(diagnostic_info(DiagnosticId::kHabitDynamics).fix,
                   {dynamic.velocity, dynamic.mark}),
           "@V" + std::string(dynamic.velocity));
      return;
    }
  }
  if (length == 1 && (word[0] == 'H' || word[0] == 'h')) {
    const std::string b = word[0] == 'H' ? "B" : "b";
    give(DiagnosticId::kHabitGermanH, word_at_, 1, {},
         fill_in(diagnostic_info(DiagnosticId::kHabitGermanH).fix, {b, std::string(word)}), b);
    return;
  }
  if (length == 1 && word[0] == 'z') {
    z_waiting_ = true;
    z_at_ = word_at_;
    z_digits_.clear();
    return;
  }
  // LilyPond's c' and c, and abc's C, mark the octave after the letter.
  if (word_all_notes_ && (after == '\'' || after == ',') && after_at.column > 1) {
    const SourcePlace letter_at{after_at.line, after_at.column - 1};
    const char letter = length <= kWordKept ? word[length - 1] : '?';
    if (letter == '?') return;
    const std::string written = std::string(1, letter) + after;
    const std::string meant = std::string(after == '\'' ? ">" : "<") + letter;
    give(DiagnosticId::kHabitOctaveMark, letter_at, 2, written,
         fill_in(diagnostic_info(DiagnosticId::kHabitOctaveMark).fix, {meant, written}), meant);
  }
}

void HabitFinder::end_comment() {
  in_comment_ = false;
  const std::string_view text = trimmed(comment_text_);
  const bool mendable = comment_fits_ && !text.empty();
  const std::string shown = text.empty() ? std::string("a comment") : shown_comment(text);
  give(DiagnosticId::kHabitComment, comment_at_, comment_length_, comment_mark_,
       fill_in(diagnostic_info(DiagnosticId::kHabitComment).fix, {shown}),
       mendable ? "\"" + std::string(text) + "\n\"" : std::string{});
}

void HabitFinder::finish() {
  if (ended_) return;
  ended_ = true;
  if (in_text_) return;
  const SourcePlace end{line_, column_ + 1};
  if (in_comment_) {
    end_comment();
    return;
  }
  take('\n', end);  // the end of the piece closes whatever waits, as a line end does
}

void HabitFinder::give(DiagnosticId id, SourcePlace at, std::uint32_t length,
                       std::string_view subject, std::string fix, std::string replacement) {
  if (!switches_.on(id)) return;
  Hint hint;
  hint.id = id;
  hint.at = at;
  hint.length = length;
  hint.words = fill_in(diagnostic_info(id).words, {subject});
  hint.fix = std::move(fix);
  hint.replacement = std::move(replacement);
  out_.found(std::move(hint));
}

}  // namespace nuvor
