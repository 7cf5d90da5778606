/*
 * Turns a form's text into the flat list of turns a part plays, in one pass from left to right
 * over its words. The top-level reader plays plain sections at once and hands each repeat to a
 * second method, which gathers the body and its endings before it plays them. They share one index
 * into the words, and each leaves it just past what it has read. The first mistake ends the
 * reading and travels up as a message; no message means success.
 */
#include "piece/piece_form.hpp"

#include <map>

namespace nuvor {

namespace {

using Problem = std::optional<std::string>;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The tokens are views into `text`, so it must outlive them.
std::vector<std::string_view> tokens_of(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

// The number of an ending mark "[2", or 0 for another word.
int ending_number(std::string_view token) {
  // Two or three characters allow "[1" to "[99". "[0" gives 0 and "[100" is too long, so both are
  // taken as names of sections.
  if (token.size() < 2 || token.size() > 3 || token.front() != '[') return 0;
  int number = 0;
  for (char c : token.substr(1)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool is_mark(std::string_view token) {
  return token == "|:" || token == ":|" || ending_number(token) > 0;
}

class FormReader {
 public:
  FormReader(const FindSection& find, const PiecePart& part, std::vector<FormTurn>& turns)
      : find_(find), part_(part), turns_(turns) {}
  Problem read(std::string_view form);

 private:
  using Run = std::vector<const FormSection*>;
  Problem read_repeat(std::size_t& i);
  Problem read_ending(std::size_t& i, int number, std::vector<Run>& endings, bool& closed);
  Problem section_at(std::size_t i, const FormSection*& found) const;
  void play(const Run& run, int ending, bool start, bool end);

  const FindSection& find_;
  const PiecePart& part_;
  std::vector<FormTurn>& turns_;
  std::vector<std::string_view> tokens_;
  // How often each section has played so far, by name. It runs through the whole form, so one
  // reader serves one form.
  std::map<std::string, int, std::less<>> passes_;
};

Problem FormReader::section_at(std::size_t i, const FormSection*& found) const {
  found = find_(tokens_[i]);
  if (found != nullptr) return std::nullopt;
  return "the form names \"" + std::string(tokens_[i]) + "\", which no section line defines";
}

void FormReader::play(const Run& run, int ending, bool start, bool end) {
  for (std::size_t k = 0; k < run.size(); ++k) {
    const FormSection& section = *run[k];
    FormTurn turn;
    turn.section = section.name;
    // Source and path both hang on the section's source being empty, so they stay a pair.
    turn.source = section.source.empty() ? part_.source : section.source;
    turn.path = section.source.empty() ? part_.path : section.path;
    turn.from = section.from;
    turn.to = section.to;
    // A new name starts at 0, so its first turn is pass 1; the A of "|: A :|" gets 1, then 2. The
    // MIDI writer gives the compile's reports for pass 1 only.
    turn.pass = ++passes_[section.name];
    turn.ending = ending;
    // The signs belong to the run, not to each section: the first turn carries the start, the last
    // the end, and a run of one can carry both.
    turn.repeat_start = start && k == 0;
    turn.repeat_end = end && k + 1 == run.size();
    turn.line = section.line;
    turns_.push_back(std::move(turn));
  }
}

Problem FormReader::read(std::string_view form) {
  tokens_ = tokens_of(form);
  if (tokens_.empty()) return "the form names no sections";
  for (std::size_t i = 0; i < tokens_.size();) {
    const std::string_view token = tokens_[i];
    if (token == "|:") {
      // The index moves past the "|:" first; read_repeat leaves it after the repeat, so nothing is
      // added here.
      if (Problem problem = read_repeat(++i)) return problem;
      continue;
    }
    if (token == ":|") return "a repeat sign :| needs its |: before the music it repeats";
    if (const int number = ending_number(token)) {
      return "ending " + std::to_string(number) +
             " stands outside a repeat: an ending follows music inside |: ... :|";
    }
    const FormSection* section = nullptr;
    if (Problem problem = section_at(i++, section)) return problem;
    play({section}, 0, false, false);
  }
  return std::nullopt;
}

// From after "|:" to after the repeat's last ending.
Problem FormReader::read_repeat(std::size_t& i) {
  Run body;
  while (i < tokens_.size() && !is_mark(tokens_[i])) {
    const FormSection* section = nullptr;
    if (Problem problem = section_at(i++, section)) return problem;
    body.push_back(section);
  }
  // Tested first, as the lines below read the token at `i`.
  if (i == tokens_.size()) return "the repeat opened with |: is not closed with :|";
  if (tokens_[i] == "|:") return "a repeat opens with |: inside another";
  if (body.empty()) return "the repeat holds no section before " + std::string(tokens_[i]);
  std::vector<Run> endings;
  if (tokens_[i] == ":|") {
    ++i;
    if (i < tokens_.size() && ending_number(tokens_[i]) == 1) {
      return "ending 1 stands after the repeat sign: write |: A [1 B :| [2 C";
    }
  } else {
    // Starts true to let the first ending in, then tells whether the latest one went back with
    // ":|". Still true after the loop, it means that a further ending is due.
    bool closed = true;
    while (closed && i < tokens_.size() && ending_number(tokens_[i]) > 0) {
      const int number = ending_number(tokens_[i++]);
      if (number != static_cast<int>(endings.size()) + 1) {
        return "ending " + std::to_string(number) + " follows " +
               (endings.empty() ? std::string("the music of the repeat")
                                : "ending " + std::to_string(endings.size())) +
               ": number the endings 1, 2, ... in order";
      }
      if (Problem problem = read_ending(i, number, endings, closed)) return problem;
    }
    if (closed) {
      return "ending " + std::to_string(endings.size()) + " ends with :| but no ending " +
             std::to_string(endings.size() + 1) + " follows it";
    }
  }
  // Without endings the body plays twice: "|: A B :|" gives A B A B, the start sign on the first A
  // and the end sign on the last B.
  if (endings.empty()) {
    play(body, 0, true, false);
    play(body, 0, false, true);
    return std::nullopt;
  }
  // The body comes again before each ending. With "|: A [1 B :| [2 C", the first A has the start
  // sign, B has ending 1 and the end sign, the second A has neither, and C has ending 2 without a
  // sign.
  for (std::size_t e = 0; e < endings.size(); ++e) {
    play(body, 0, e == 0, false);
    play(endings[e], static_cast<int>(e) + 1, false, e + 1 < endings.size());
  }
  return std::nullopt;
}

// From after "[N": an ending closed by ":|" runs to it; the last is one section.
Problem FormReader::read_ending(std::size_t& i, int number, std::vector<Run>& endings,
                                bool& closed) {
  std::size_t end = i;
  while (end < tokens_.size() && !is_mark(tokens_[end])) ++end;
  // The bounds test matters: an ending may run to the last word of the form, and then counts as
  // not closed.
  closed = end < tokens_.size() && tokens_[end] == ":|";
  if (end == i) return "ending " + std::to_string(number) + " needs a section after its mark";
  if (number == 1 && !closed) {
    return "ending 1 needs the repeat sign :| after it, to go back to the start of the repeat";
  }
  // In "[2 C D D" the search ran past both D, but the ending takes C alone; the index stops at the
  // first D, which read() then plays as plain music.
  if (!closed) end = i + 1;
  Run run;
  for (; i < end; ++i) {
    const FormSection* section = nullptr;
    if (Problem problem = section_at(i, section)) return problem;
    run.push_back(section);
  }
  if (closed) ++i;  // the ":|"
  endings.push_back(std::move(run));
  return std::nullopt;
}

}  // namespace

// Turns are added behind what `turns` already holds. On a mistake, those played before it stay
// there: "A |: B" leaves A.
std::optional<std::string> unroll_form(std::string_view form, const FindSection& find,
                                       const PiecePart& part, std::vector<FormTurn>& turns) {
  FormReader reader(find, part, turns);
  return reader.read(form);
}

}  // namespace nuvor
