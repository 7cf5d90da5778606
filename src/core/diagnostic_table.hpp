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
};

enum class Severity : std::uint8_t { kWarning, kError };

struct DiagnosticInfo {
  DiagnosticId id;
  Severity severity;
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
    {DiagnosticId::kIllegalLength, Severity::kWarning, "illegal-length", "", "Illegal Length",
     "a length number of 0, or one that gives no ticks; the length was taken as 1"},
    {DiagnosticId::kIllegalKey, Severity::kWarning, "illegal-key", "", "Illegal KEY #",
     "a key number after K must be 13 to 127; that tone is left out"},
    {DiagnosticId::kOctaveTooHigh, Severity::kWarning, "octave-too-high", "", "Octarb Too High.",
     "the octave is above the highest one; it stays where it was"},
    {DiagnosticId::kOctaveTooLow, Severity::kWarning, "octave-too-low", "", "Octarb Too Low.",
     "the octave is below the lowest one; it stays where it was"},
    {DiagnosticId::kTooManyNotes, Severity::kWarning, "too-many-notes", "", "Too Many Notes",
     "too many notes in one chord or tuplet; the extra ones are left out"},
    {DiagnosticId::kUnclosedQuote, Severity::kWarning, "unclosed-quote", "", "Unclosed Quote",
     "this quoted text has no closing quote, so it runs to the end of the piece"},
    {DiagnosticId::kNestingTooDeep, Severity::kWarning, "nesting-too-deep", "", "Nesting Too Deep",
     "chords, tuplets and rhythm lists nested too deep"},
    // The words follow what was found ("the letter H can't stand here").
    {DiagnosticId::kSyntaxError, Severity::kError, "syntax-error", "", "syntax error",
     "can't stand here"},
};

inline constexpr std::size_t kDiagnosticCount = std::size(kDiagnosticTable);

namespace detail {
consteval bool diagnostic_table_complete() {
  for (std::size_t i = 0; i < kDiagnosticCount; ++i) {
    const DiagnosticInfo& row = kDiagnosticTable[i];
    if (static_cast<std::size_t>(row.id) != i) return false;  // rows in the enum's order
    if (row.name.empty() || row.text.empty() || row.words.empty()) return false;
  }
  return true;
}
}  // namespace detail

static_assert(detail::diagnostic_table_complete(),
              "every diagnostic needs its row, in the enum's order, with a name, nuvor's text "
              "and nvs2mid's words");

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
      if (row.severity == Severity::kWarning && row.text == text) return row.id;
    }
    return detail::no_row_has_this_text();
  }
};

}  // namespace nuvor
