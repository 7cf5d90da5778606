/*
 * Collects the tokens a state's action list accepts and hands their names, with that of the token
 * met, to the console.
 */
#include "parse/syntax_error.hpp"

#include <array>
#include <span>
#include <string_view>

#include "parse/tables.hpp"
#include "parse/token_names.hpp"

namespace nuvor::parse {

void report_syntax_error(Console& console, std::int16_t state, std::int16_t yychar) {
  // No list is longer than the table.
  std::array<std::string_view, kActionPairCount> expected;
  std::size_t count = 0;
  for (int i = state + 1; kActionPairs[i].token != 0; ++i) {
    while (kActionPairs[i].token == kContinuation) i = kActionPairs[i].action;
    // A jump may land on a list's end; without this check the end mark would be named as expected
    // and the loop would run past it.
    if (kActionPairs[i].token == 0) break;
    const ActionPair& pair = kActionPairs[i];
    if (pair.action != kErrorAction && pair.token != kError)
      expected[count++] = yytokname(pair.token);
  }
  console.syntax_error(yytokname(yychar), std::span(expected.data(), count));
}

}  // namespace nuvor::parse
