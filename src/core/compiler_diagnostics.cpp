/*
 * Turns the compile's reports into sentences and writes them as compiler-style lines. Warnings,
 * hints and errors all pass through one routine, which tells the listener, writes the heading and
 * then asks for the excerpt. Token names become phrases through a small table, and the excerpt is
 * cut around the column by character, not by byte. The place of the last warning or syntax error
 * is kept as the reports pass, so it can be asked for after the compile.
 */
#include "core/compiler_diagnostics.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace nuvor {

namespace {

// What each token stands for in the notation. Tokens of one kind share their
// words, so that a list of what may come names each kind once. A row names
// either one named token ("TONE") or a set of character tokens ("O><").
struct TokenWords {
  std::string_view names;
  std::string_view words;
  // False keeps the one-letter token "T" from matching inside "TONE", so that it reaches the
  // directive row.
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
    const bool match =
        row.characters ? name.size() == 1 && row.names.find(name.front()) != std::string_view::npos
                       : row.names == name;
    if (match) return &row;
  }
  return nullptr;
}

std::string character_in_words(char c) {
  // The character tests are undefined for a negative char, so the byte is made unsigned first; the
  // shift below needs that too.
  const auto byte = static_cast<unsigned char>(c);
  if (std::isalpha(byte)) return std::string("the letter ") + c;
  if (std::isgraph(byte)) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Spaces and control bytes end here, as do bytes that are not printable in the locale: a tab
  // gives "the byte 0x09".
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
  for (std::string_view name : token_names) after_a_note |= name == "." || name == "^";

  // Each row is entered at most once, so an array as long as the table cannot overflow.
  std::array<const TokenWords*, std::size(kTokens)> said{};
  std::size_t count = 0;
  std::string others;
  for (std::string_view name : token_names) {
    const TokenWords* row = token_row(name);
    // A token without a row is still named, after the known ones, by the words used for a found
    // token.
    if (row == nullptr) {
      if (!others.empty()) others += ", ";
      others += found_in_words(name);
      continue;
    }
    bool already = false;
    // Rows are compared by address: "#" and "+" lead to the same row, so the accidental is said
    // once.
    for (std::size_t i = 0; i < count; ++i) already |= said[i] == row;
    if (!already) said[count++] = row;
  }
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // The last phrase gets "or" only when nothing follows it: three rows give "a, b or c". With
    // others to come the commas go on, and the "or" is put before those instead.
    if (i > 0) text += i + 1 == count && others.empty() ? " or " : ", ";
    text += said[i]->names == "DIGIT" && after_a_note ? "a length number" : said[i]->words;
  }
  if (!others.empty()) {
    if (!text.empty()) text += " or ";
    text += others;
  }
  return text;
}

namespace {

// The colours of GCC and Clang: the place and the message bold, the kind of
// report in its colour, the caret green.
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kRed = "\x1b[1;31m";
constexpr std::string_view kMagenta = "\x1b[1;35m";
constexpr std::string_view kCyan = "\x1b[1;36m";
constexpr std::string_view kGreen = "\x1b[1;32m";
constexpr std::string_view kPlain = "\x1b[0m";

constexpr std::size_t kWindowBefore = 60;  // characters kept before a far column
constexpr std::size_t kWindowWidth = 140;  // characters shown of a long line

// In UTF-8 the bytes after a character's first have the form 10xxxxxx; every other byte counts as
// a start.
bool starts_character(unsigned char byte) {
  return (byte & 0xC0) != 0x80;
}

}  // namespace

// Any bracket but ( and { falls to the rhythm list, so the caller must rule out 0, which stands
// for no open bracket.
std::string_view open_bracket_in_words(char bracket) {
  switch (bracket) {
    case '(':
      return "the chord ( opened here";
    case '{':
      return "the tuplet { opened here";
    default:
      return "the rhythm list [ opened here";
  }
}

std::string syntax_error_in_words(std::string_view found,
                                  std::span<const std::string_view> expected) {
  std::string text = found_in_words(found);
  text += ' ';
  text += diagnostic_info(DiagnosticId::kSyntaxError).words;
  if (!expected.empty()) text += "; it takes " + expected_in_words(expected);
  return text;
}

Excerpt excerpt_of(std::string_view line, std::uint32_t column) {
  // Where each character starts, in bytes.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (starts_character(static_cast<unsigned char>(line[i]))) starts.push_back(i);
  }
  const std::size_t chars = starts.size();
  // Columns count from 1 and the index from 0; column 0 is treated as the first character.
  const std::size_t at = column > 0 ? column - 1 : 0;  // the caret's character
  std::size_t first = 0;
  // Both tests also keep the unsigned subtractions from going below 0. With 300 characters and
  // column 200, at is 199 and first is min(139, 160) = 139, so characters 139 to 278 are shown. At
  // column 290, first is min(229, 160) = 160, and the window stays full up to the line's end.
  if (chars > kWindowWidth && at > kWindowBefore)
    first = std::min(at - kWindowBefore, chars - kWindowWidth);
  const std::size_t last = std::min(chars, first + kWindowWidth);
  // An index one past the last character gives the line's size, so a window reaching the end takes
  // the final character with all its bytes.
  auto byte_of = [&](std::size_t ch) { return ch < chars ? starts[ch] : line.size(); };

  Excerpt e;
  if (first > 0) {
    e.line = "...";
    // Three blanks match the "..." before the line, or the caret would stand three columns too far
    // left.
    e.caret_indent = "   ";
  }
  e.line += line.substr(byte_of(first), byte_of(last) - byte_of(first));
  if (last < chars) e.line += "...";
  // A column past the end of the line is allowed: the missing characters count as blanks.
  for (std::size_t ch = first; ch < at; ++ch) {
    e.caret_indent += ch < chars && line[starts[ch]] == '\t' ? '\t' : ' ';
  }
  return e;
}

void CompilerDiagnostics::paint(std::string_view colour) {
  if (color_) out_.write(colour);
}

void CompilerDiagnostics::report(Kind kind, SourcePlace at, std::string_view text, bool show) {
  // The listener gets the bare words, without file name, colours or excerpt, and gets them even
  // for reports that show no excerpt.
  if (listener_ != nullptr) listener_->reported(kind, at, text);
  paint(kBold);
  out_.write(file_name_);
  out_.put(':');
  if (at.line > 0) {
    out_.write_int(at.line);
    out_.put(':');
    if (at.column > 0) {
      out_.write_int(at.column);
      out_.put(':');
    }
  }
  out_.put(' ');
  switch (kind) {
    case Kind::kError:
      paint(kRed);
      out_.write("error: ");
      break;
    case Kind::kWarning:
      paint(kMagenta);
      out_.write("warning: ");
      break;
    case Kind::kNote:
      paint(kCyan);
      out_.write("note: ");
      break;
  }
  // Bold alone would not end the colour of the kind, so everything is reset before the message is
  // made bold.
  paint(kPlain);
  paint(kBold);
  out_.write(text);
  paint(kPlain);
  out_.put('\n');
  if (show) excerpt(at);
}

void CompilerDiagnostics::excerpt(SourcePlace at) {
  // Without a column there is nowhere to put the caret, so a report that knows only its line has
  // no excerpt.
  if (lines_ == nullptr || at.line == 0 || at.column == 0) return;
  if (!lines_->line(at.line, line_text_)) return;
  const Excerpt e = excerpt_of(line_text_, at.column);
  out_.write(e.line);
  out_.put('\n');
  out_.write(e.caret_indent);
  paint(kGreen);
  out_.put('^');
  paint(kPlain);
  out_.put('\n');
}

void CompilerDiagnostics::warning(DiagnosticId what, SourcePlace at) {
  last_report_place_ = at;
  const DiagnosticInfo& row = diagnostic_info(what);
  report(Kind::kWarning, at, row.words, true);
  // The fix stands at the same place as the warning, whose excerpt has just been shown, so it
  // brings none of its own.
  if (!row.fix.empty()) report(Kind::kNote, at, row.fix, false);
}

// A hint leaves the place of the last report as it was: that tells where a
// compile stopped, and hints are not why it did.
void CompilerDiagnostics::hint(const Hint& hint) {
  const DiagnosticInfo& row = diagnostic_info(hint.id);
  // Words and fix are taken from the hint, since those in the row may still hold "{}" to be
  // filled; the row only gives the name for the switch.
  report(Kind::kWarning, hint.at, hint.words + " [-W" + std::string(row.name) + "]", true);
  if (!hint.fix.empty()) report(Kind::kNote, hint.at, hint.fix, false);
}

void CompilerDiagnostics::syntax_error(SourcePlace at, std::string_view found,
                                       std::span<const std::string_view> expected,
                                       OpenBracket open) {
  ++syntax_errors_;
  last_report_place_ = at;
  report(Kind::kError, at, syntax_error_in_words(found, expected), true);
  // The bracket was opened at a place of its own, often on another line, so this note does show an
  // excerpt.
  if (open.bracket != 0) report(Kind::kNote, open.at, open_bracket_in_words(open.bracket), true);
}

// Neither the count of syntax errors nor the last report's place changes here, so a caller can
// report at that place without disturbing it.
void CompilerDiagnostics::error(SourcePlace at, std::string_view text) {
  report(Kind::kError, at, text, false);
}

// With one output named a.mid, a compile that gave up gives "the compile stopped here; a.mid holds
// only the music before it". With a count of 0 the part after the semicolon is left out.
std::string faulty_source_note(bool accepted, std::string_view written, std::size_t count) {
  const std::string outputs(written);
  if (!accepted) {
    std::string note = "the compile stopped here";
    if (count > 0)
      note += "; " + outputs + (count == 1 ? " holds" : " hold") + " only the music before it";
    return note;
  }
  std::string note = "the compile went on after a syntax error";
  if (count > 0)
    note += "; " + outputs + " leave" + (count == 1 ? "s" : "") + " out what it skipped";
  return note;
}

}  // namespace nuvor
