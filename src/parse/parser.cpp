#include "parse/parser.hpp"

#include "parse/lookup.hpp"
#include "parse/tables.hpp"
#include "parse/token_names.hpp"

namespace nuvor::parse {

int Parser::yyparse() {
  Position at;
  std::int16_t* const states = state_stack_.data();
  std::int16_t* const values = value_stack_.data();
  for (;;) {
    // A token is read only when none is held and the state looks at one.
    if (at.yychar == 0 && reads_token(at.state)) {
      const int token = scanner_.next();
      at.yychar = token <= 0 ? kEof : static_cast<std::int16_t>(token);
      if (at.yyerrflag > 0) --at.yyerrflag;
    }
    const std::int16_t action = action_for(at.state, at.yychar);

    if (action > kAccept) {
      const int rule = action - kAccept;
      const int length = kRules[rule].length;
      if (trace_) trace_reduce(at.state, rule);
      // The left-hand side starts with the value of the first right-hand
      // symbol; an empty rule finds whatever the slot it will occupy holds.
      actions_.yyval = values[at.depth - length];
      actions_.values_end = values + at.depth;
      run_action(rule, actions_);
      if (at.depth == kStackDepth) {
        console_.warn("Nesting Too Deep");
        return 1;
      }
      states[at.depth] = at.state;
      at.depth = at.depth + 1 - length;
      values[at.depth - 1] = actions_.yyval;
      at.state = goto_state(kRules[rule].lhs, states[at.depth - 1]);
    } else if (action >= 0 && action < kAccept) {
      if (trace_) trace_shift(at.state, at.yychar);
      if (at.depth == kStackDepth) {
        console_.warn("Nesting Too Deep");
        return 1;
      }
      states[at.depth] = at.state;
      values[at.depth] = scanner_.yylval();
      ++at.depth;
      // After the error token, the token that caused the error is tried again.
      at.yychar = at.held_back;
      at.held_back = 0;
      at.state = action;
    } else if (action == kAccept) {
      if (trace_) trace_reduce(at.state, 0);
      return 0;
    } else if (!recover(at)) {
      return 1;
    }
  }
}

bool Parser::recover(Position& at) {
  if (at.yyerrflag == 0) report_syntax_error(at);
  if (at.yyerrflag < 3) {
    at.held_back = at.yychar;
    at.yychar = kError;
    at.yyerrflag = 3;
    return true;
  }
  if (at.state == 0 || at.yychar == kEof) return false;
  // Drop states until one can shift the error token.
  const std::int16_t below = state_stack_[at.depth - 1];
  if (trace_) {
    TextWriter& out = console_.out();
    out.write("[yydebug] ");
    out.write_padded(at.state, 3);
    out.write(": uncovers ");
    out.write_int(below);
    out.put('\n');
  }
  --at.depth;
  at.state = below;
  if (at.yychar != kError && trace_) {
    TextWriter& out = console_.out();
    out.write("[yydebug] discard ");
    out.write(yytokname(at.yychar));
    out.put('\n');
  }
  at.yychar = kError;
  at.yyerrflag = 3;
  return true;
}

void Parser::report_syntax_error(const Position& at) {
  TextWriter& out = console_.out();
  out.write("syntax error line ");
  out.write_int(console_.line());
  out.write(" near \"");
  out.write(yytokname(at.yychar));
  out.write("\"\n\t: expecting");
  int i = at.state + 1;
  for (;;) {
    const ActionPair& pair = kActionPairs[i];
    if (pair.token == 0) break;
    if (pair.token == kContinuation) {
      i = pair.action;
      continue;
    }
    if (pair.action != kErrorAction && pair.token != kError) {
      out.put(' ');
      out.write(yytokname(pair.token));
    }
    ++i;
  }
  out.put('\n');
}

void Parser::trace_shift(std::int16_t state, std::int16_t token) {
  TextWriter& out = console_.out();
  out.write("[yydebug] ");
  out.write_padded(state, 3);
  out.write(": shift ");
  out.write(yytokname(token));
  out.put('\n');
}

void Parser::trace_reduce(std::int16_t state, int rule) {
  TextWriter& out = console_.out();
  out.write("[yydebug] ");
  out.write_padded(state, 3);
  out.write(": reduce by ");
  out.write(kRules[rule].text);
  out.put('\n');
}

}  // namespace nuvor::parse
