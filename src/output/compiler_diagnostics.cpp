/*
 * Turns token names and warning texts into plain words and writes them as one-line reports. A
 * syntax error passes the found token through found_in_words and the alternatives through
 * expected_in_words, which looks up table rows and joins their words into one phrase. Both report
 * kinds share begin for the file and line prefix, and both remember their line for
 * last_report_line. Names without a row fall back to their own text, so an unknown token still
 * gives a readable report.
 */
#include "output/compiler_diagnostics.hpp"

#include <array>
#include <cctype>

namespace nuvor {

namespace {

struct WarningWords {
  std::string_view what;
  std::string_view words;
};

constexpr WarningWords kWarnings[] = {
    {"Illegal Length",
     "a length number of 0, or one that gives no ticks; the length was taken as 1"},
    {"Illegal KEY #", "a key number after K must be 13 to 127; that tone is left out"},
    {"Octarb Too High.", "the octave is above the highest one; it stays where it was"},
    {"Octarb Too Low.", "the octave is below the lowest one; it stays where it was"},
    {"Too Many Notes", "too many notes in one chord or tuplet; the extra ones are left out"},
    {"Unclosed Quote", "this quoted text has no closing quote, so it runs to the end of the piece"},
    {"Nesting Too Deep", "chords, tuplets and rhythm lists nested too deep"},
};

// What each token stands for in the notation. Tokens of one kind share their
// words, so that a list of what may come names each kind once. A row names
// either one named token ("TONE") or a set of character tokens ("O><").
struct TokenWords {
  std::string_view names;
  std::string_view words;
  // When false, the name must match as a whole; when true, it must be one character out of the
  // set.
  bool characters = true;
};

constexpr TokenWords kTokens[] = {
    {"TONE", "a note or rest letter (A to G, P or R)", false},
    {"DIGIT", "a number", false},
    {"(", "a chord ( )"},
    {"{", "a tuplet { }"},
    {"[", "a rhythm list [ ]"},
    {"K", "a key number K"},
    {"#+-=", "an accidental (# + - =)"},
    {".", "a dot"},
    {"^", "a tie ^"},
    {"*", "a *"},
    {"O><", "an octave mark (O > <)"},
    {"|", "a bar line |"},
    {":", "a key or time signature : :"},
    {"/", "the / of a time signature"},
    {",", "a comma"},
    {"MSVLQT@YZ!_W", "a directive (V L Q T @ and the others)"},
    {")", "the ) that closes the chord"},
    {"}", "the } that closes the tuplet"},
    {"]", "the ] that closes the rhythm list"},
    {"EOF", "the end of the piece", false},
};

// The row of the table for a token's printable name, or nullptr.
const TokenWords* token_row(std::string_view name) {
  for (const TokenWords& row : kTokens) {
    // The size test comes first, so front() is not called on an empty name. For example ">" finds
    // the "O><" row, while "T" finds the directive row and not "TONE".
    const bool match =
        row.characters ? name.size() == 1 && row.names.find(name.front()) != std::string_view::npos
                       : row.names == name;
    if (match) return &row;
  }
  return nullptr;
}

std::string character_in_words(char c) {
  // The ctype functions take values of unsigned char; a plain char above 0x7F could be negative
  // and is undefined there.
  const auto byte = static_cast<unsigned char>(c);
  if (std::isalpha(byte)) return std::string("the letter ") + c;
  if (std::isgraph(byte)) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  // A space or control character ends up here, as it would not show between quotes: a tab becomes
  // "the byte 0x09".
  return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

}  // namespace

std::string found_in_words(std::string_view token_name) {
  if (token_name == "TONE") return "a note letter";
  if (token_name == "DIGIT") return "a number";
  if (token_name == "EOF") return "the end of the piece";
  if (token_name.size() == 1) return character_in_words(token_name.front());
  return std::string(token_name);
}

std::string expected_in_words(std::span<const std::string_view> token_names) {
  // A number that a dot or a tie may also follow is a note's length.
  bool after_a_note = false;
  // The whole list is scanned before any words are chosen, because the dot or tie may come after
  // "DIGIT" in it.
  for (std::string_view name : token_names) after_a_note |= name == "." || name == "^";

  // One slot per table row is enough, since a row is entered only once however many of its tokens
  // are listed.
  std::array<const TokenWords*, std::size(kTokens)> said{};
  std::size_t count = 0;
  std::string others;
  for (std::string_view name : token_names) {
    const TokenWords* row = token_row(name);
    if (row == nullptr) {
      if (!others.empty()) others += ", ";
      others += found_in_words(name);
      continue;
    }
    bool already = false;
    for (std::size_t i = 0; i < count; ++i) already |= said[i] == row;
    if (!already) said[count++] = row;
  }
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // The last row gets " or " only if no unknown names follow; otherwise that word is saved for
    // them. With "O", ">" and "|" the first two share a row, giving "an octave mark (O > <) or a
    // bar line |".
    if (i > 0) text += i + 1 == count && others.empty() ? " or " : ", ";
    text += said[i]->names == "DIGIT" && after_a_note ? "a length number" : said[i]->words;
  }
  if (!others.empty()) {
    if (!text.empty()) text += " or ";
    text += others;
  }
  return text;
}

std::string_view warning_in_words(std::string_view what) {
  for (const WarningWords& row : kWarnings) {
    if (row.what == what) return row.words;
  }
  // This view refers to the caller's text, not to the table, so it lasts only as long as that text
  // does.
  return what;
}

void CompilerDiagnostics::begin(std::int64_t line, std::string_view kind) {
  out_.write(file_name_);
  out_.put(':');
  if (line > 0) {
    out_.write_int(line);
    out_.put(':');
  }
  out_.put(' ');
  out_.write(kind);
  out_.write(": ");
}

void CompilerDiagnostics::warning(std::string_view what, std::int64_t line) {
  last_report_line_ = line;
  begin(line, "warning");
  out_.write(warning_in_words(what));
  out_.put('\n');
}

void CompilerDiagnostics::syntax_error(std::int64_t line, std::string_view found,
                                       std::span<const std::string_view> expected) {
  ++syntax_errors_;
  last_report_line_ = line;
  begin(line, "error");
  out_.write(found_in_words(found));
  out_.write(" can't stand here");
  if (!expected.empty()) {
    out_.write("; it takes ");
    out_.write(expected_in_words(expected));
  }
  out_.put('\n');
}

// Leaves the error count and last_report_line as they are, so a closing message does not hide
// where the compile stopped.
void CompilerDiagnostics::error(std::int64_t line, std::string_view text) {
  begin(line, "error");
  out_.write(text);
  out_.put('\n');
}

}  // namespace nuvor
