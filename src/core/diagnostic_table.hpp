// Every warning and error the compile reports, one row each, as a
// compiler's diagnostic IDs are: its identifier, the name a command line
// turns it off by, the listing compiler's console text, the words nvs2mid
// says it in and an optional fix shown as a note under it. Code raises a
// report by its identifier; everything said about it comes from its row.
//
// Adding a warning is one enumerator and one row. A row in the wrong place
// or without nvs2mid's words fails the build (the static_assert below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nuvor {

enum class DiagnosticId : std::uint8_t {
  kIllegalLength,
  kIllegalKey,
  kOctaveTooHigh,
  kOctaveTooLow,
  kTooManyNotes,
  kUnclosedQuote,
  kNestingTooDeep,
  kSyntaxError,
  // Hints for habits from other notations (nvs2mid's only: the listing
  // compiler never gives them). Each names what was likely meant.
  kHabitFlatB,
  kHabitDynamics,
  kHabitComment,
  kHabitRepeat,
  kHabitEnding,
  kHabitOctaveMark,
  kHabitRestZ,
  kHabitGermanH,
};

enum class DiagnosticSeverity : std::uint8_t { kWarning, kError };

// The family of the hints for other notations' habits, which -w turns off.
inline constexpr std::string_view kHabitGroup = "habit";

struct DiagnosticInfo {
  DiagnosticId id;
  DiagnosticSeverity severity;
  // For turning it off by name ("-Wno-illegal-length"): lower case words
  // joined by '-'.
  std::string_view name;
  // The family it belongs to, which can be turned off as one ("" for none).
  std::string_view group;
  // The listing compiler's text: a warning's console line is "TEXT line N.".
  std::string_view text;
  // What nvs2mid says instead, in a musician's words.
  std::string_view words;
  // How to put it right, said in a note under the report; "" for none.
  std::string_view fix = {};
};

inline constexpr DiagnosticInfo kDiagnosticTable[] = {
    {DiagnosticId::kIllegalLength, DiagnosticSeverity::kWarning, "illegal-length", "",
     "Illegal Length",
     "a length number of 0, or one that gives no ticks; the length was taken as 1"},
    {DiagnosticId::kIllegalKey, DiagnosticSeverity::kWarning, "illegal-key", "", "Illegal KEY #",
     "a key number after K must be 13 to 127; that tone is left out"},
    {DiagnosticId::kOctaveTooHigh, DiagnosticSeverity::kWarning, "octave-too-high", "",
     "Octarb Too High.", "the octave is above the highest one; it stays where it was"},
    {DiagnosticId::kOctaveTooLow, DiagnosticSeverity::kWarning, "octave-too-low", "",
     "Octarb Too Low.", "the octave is below the lowest one; it stays where it was"},
    {DiagnosticId::kTooManyNotes, DiagnosticSeverity::kWarning, "too-many-notes", "",
     "Too Many Notes", "too many notes in one chord or tuplet; the extra ones are left out"},
    {DiagnosticId::kUnclosedQuote, DiagnosticSeverity::kWarning, "unclosed-quote", "",
     "Unclosed Quote", "this quoted text has no closing quote, so it runs to the end of the piece"},
    {DiagnosticId::kNestingTooDeep, DiagnosticSeverity::kWarning, "nesting-too-deep", "",
     "Nesting Too Deep", "chords, tuplets and rhythm lists nested too deep"},
    // The words follow what was found ("the letter H can't stand here").
    {DiagnosticId::kSyntaxError, DiagnosticSeverity::kError, "syntax-error", "", "syntax error",
     "can't stand here"},
    // The hints: no console text of the listing compiler's. In a fix, each
    // "{}" is filled in turn from what was written ("write B- for B flat").
    {DiagnosticId::kHabitFlatB, DiagnosticSeverity::kWarning, "habit-flat-b", kHabitGroup, "",
     "a b after a note letter is another note B, not a flat", "write {}- for {} flat"},
    {DiagnosticId::kHabitDynamics, DiagnosticSeverity::kWarning, "habit-dynamics", kHabitGroup, "",
     "a dynamics mark is read as its letters here: p is a rest, f the note F, m is ignored",
     "write the loudness as a velocity: @V{} for {}"},
    {DiagnosticId::kHabitComment, DiagnosticSeverity::kWarning, "habit-comment", kHabitGroup, "",
     "{} starts no comment here: a comment goes in double quotes",
     "write \"{}, with the closing quote at the start of the next line"},
    {DiagnosticId::kHabitRepeat, DiagnosticSeverity::kWarning, "habit-repeat", kHabitGroup, "",
     "{} is no repeat sign here: a colon starts a key or time signature",
     "write the repeated bars out, or play them again from a piece file's form"},
    {DiagnosticId::kHabitEnding, DiagnosticSeverity::kWarning, "habit-ending", kHabitGroup, "",
     "{} is no first or second ending here: [ starts a rhythm list",
     "write the bars of each ending out in full"},
    {DiagnosticId::kHabitOctaveMark, DiagnosticSeverity::kWarning, "habit-octave-mark", kHabitGroup,
     "", "{} is no octave mark here: the octave is changed before the note",
     "write {} for {}: > goes an octave up, < an octave down, O sets one"},
    {DiagnosticId::kHabitRestZ, DiagnosticSeverity::kWarning, "habit-rest-z", kHabitGroup, "",
     "z is no rest here: Z is a setting that takes two numbers and does nothing",
     "write {} for {}: a rest is R (or P), with its length as a note's"},
    {DiagnosticId::kHabitGermanH, DiagnosticSeverity::kWarning, "habit-german-h", kHabitGroup, "",
     "H is no note letter here: the note German names H is B",
     "write {} for {}, and B- for the German B"},
};

inline constexpr std::size_t kDiagnosticCount = std::size(kDiagnosticTable);

namespace detail {
consteval bool diagnostic_table_complete() {
  for (std::size_t i = 0; i < kDiagnosticCount; ++i) {
    const DiagnosticInfo& row = kDiagnosticTable[i];
    if (static_cast<std::size_t>(row.id) != i) return false;  // rows in the enum's order
    if (row.name.empty() || row.words.empty()) return false;
    // Every warning the compile gives has the listing compiler's text too.
    if (row.text.empty() && row.group != kHabitGroup) return false;
  }
  return true;
}
}  // namespace detail

static_assert(detail::diagnostic_table_complete(),
              "every diagnostic needs its row, in the enum's order, with a name, nvs2mid's words "
              "and, unless it is a hint, nuvor's text");

constexpr const DiagnosticInfo& diagnostic_info(DiagnosticId id) {
  return kDiagnosticTable[static_cast<std::size_t>(id)];
}

// The row whose name is `name` ("illegal-length"), or nullptr.
constexpr const DiagnosticInfo* diagnostic_named(std::string_view name) {
  for (const DiagnosticInfo& row : kDiagnosticTable) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

namespace detail {
// Reached only when a warning's text has no row: not a constant expression,
// so the build stops at the call that names it.
inline DiagnosticId no_row_has_this_text() {
  return DiagnosticId::kSyntaxError;
}
}  // namespace detail

// Which hints are given: all by default, none after -w, and each named
// one turned off by -Wno-NAME.
class HintSwitches {
 public:
  bool on(DiagnosticId id) const { return !all_off_ && (off_ & bit(id)) == 0; }
  void turn_all_off() { all_off_ = true; }
  void turn_off(DiagnosticId id) { off_ |= bit(id); }

 private:
  static constexpr std::uint64_t bit(DiagnosticId id) {
    return std::uint64_t{1} << static_cast<unsigned>(id);
  }
  bool all_off_ = false;
  std::uint64_t off_ = 0;
};
static_assert(kDiagnosticCount <= 64, "HintSwitches keeps a bit per diagnostic");

// A warning named where it is raised, by its identifier or by its console
// text ("Illegal Length"). The text is looked up while compiling: a text
// that no row of the table holds fails the build.
struct WarningId {
  consteval WarningId(const char* text) : id(lookup(text)) {}  // NOLINT: a literal names it
  constexpr WarningId(DiagnosticId warning) : id(warning) {}   // NOLINT
  DiagnosticId id;

 private:
  static consteval DiagnosticId lookup(std::string_view text) {
    for (const DiagnosticInfo& row : kDiagnosticTable) {
      if (row.severity == DiagnosticSeverity::kWarning && row.text == text) return row.id;
    }
    return detail::no_row_has_this_text();
  }
};

}  // namespace nuvor
