#include "parse/syntax_error.hpp"

#include <array>
#include <span>
#include <string_view>

#include "parse/tables.hpp"
#include "parse/token_names.hpp"

namespace nuvor::parse {

namespace {

// The bracket (opening or closing) whose shift leads into `state`, or 0.
char bracket_shifted_into(std::int16_t state) {
  constexpr std::string_view kBrackets = "({[)}]";
  for (const ActionPair& pair : kActionPairs) {
    const bool bracket = pair.token > 0 && pair.token < 128 &&
                         kBrackets.find(static_cast<char>(pair.token)) != std::string_view::npos;
    if (bracket && pair.action == state) return static_cast<char>(pair.token);
  }
  return 0;
}

}  // namespace

OpenBracket innermost_open_bracket(const std::int16_t* states, int depth, int state,
                                   const SourcePlace* places) {
  // A closing bracket above an opening one closes it (the rule that takes
  // both has not been reduced yet).
  int closed = 0;
  for (int entry = depth - 1; entry >= 0; --entry) {
    const std::int16_t led_to =
        entry + 1 < depth ? states[entry + 1] : static_cast<std::int16_t>(state);
    const char bracket = bracket_shifted_into(led_to);
    if (bracket == ')' || bracket == '}' || bracket == ']') {
      ++closed;
    } else if (bracket != 0) {
      if (closed == 0) return {bracket, places[entry]};
      --closed;
    }
  }
  return {};
}

void report_syntax_error(Console& console, std::int16_t state, std::int16_t yychar,
                         OpenBracket open) {
  // No list is longer than the table.
  std::array<std::string_view, kActionPairCount> expected;
  std::size_t count = 0;
  for (int i = state + 1; kActionPairs[i].token != 0; ++i) {
    while (kActionPairs[i].token == kContinuation) i = kActionPairs[i].action;
    if (kActionPairs[i].token == 0) break;
    const ActionPair& pair = kActionPairs[i];
    if (pair.action != kErrorAction && pair.token != kError)
      expected[count++] = yytokname(pair.token);
  }
  console.syntax_error(yytokname(yychar), std::span(expected.data(), count), open);
}

}  // namespace nuvor::parse
