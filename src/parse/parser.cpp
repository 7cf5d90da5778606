#include "parse/parser.hpp"

#include "parse/lookup.hpp"
#include "parse/tables.hpp"
#include "parse/token_names.hpp"

namespace nuvor::parse {

int Parser::yyparse() {
  for (;;) {
    // A token is read only when none is held and the state looks at one.
    if (yychar_ == 0 && reads_token(state_)) {
      const int token = scanner_.next();
      yychar_ = token <= 0 ? kEof : static_cast<std::int16_t>(token);
      if (yyerrflag_ > 0) --yyerrflag_;
    }
    const std::int16_t action = action_for(state_, yychar_);
    if (action == kErrorAction) {
      if (!recover()) return 1;
    } else if (action < kAccept) {
      trace_shift(yychar_);
      if (!push(scanner_.yylval())) return 1;
      // After the error token, the token that caused the error is tried again.
      yychar_ = held_back_;
      held_back_ = 0;
      state_ = action;
    } else if (action == kAccept) {
      trace_reduce(0);
      return 0;
    } else if (reduce(action - kAccept) != 0) {
      return 1;
    }
  }
}

bool Parser::push(std::int16_t value) {
  if (depth_ == kStackDepth) {
    console_.warn("Nesting Too Deep");
    return false;
  }
  state_stack_[depth_] = state_;
  value_stack_[depth_] = value;
  ++depth_;
  return true;
}

int Parser::reduce(int rule) {
  const Rule& r = kRules[rule];
  trace_reduce(rule);
  // The left-hand side starts with the value of the first right-hand
  // symbol; an empty rule finds whatever the slot it will occupy holds.
  actions_.yyval = value_stack_[depth_ - r.length];
  actions_.values_end = value_stack_.data() + depth_;
  if (kRuleActions[rule] != nullptr) kRuleActions[rule](actions_);

  if (depth_ == kStackDepth) {
    console_.warn("Nesting Too Deep");
    return 1;
  }
  state_stack_[depth_] = state_;
  depth_ = depth_ + 1 - r.length;
  const std::int16_t uncovered = state_stack_[depth_ - 1];
  value_stack_[depth_ - 1] = actions_.yyval;
  state_ = goto_state(r.lhs, uncovered);
  return 0;
}

bool Parser::recover() {
  if (yyerrflag_ == 0) report_syntax_error();
  if (yyerrflag_ < 3) {
    held_back_ = yychar_;
    yychar_ = kError;
    yyerrflag_ = 3;
    return true;
  }
  if (state_ == 0 || yychar_ == kEof) return false;
  // Drop states until one can shift the error token.
  const std::int16_t below = state_stack_[depth_ - 1];
  if (trace_) {
    TextWriter& out = console_.out();
    out.write("[yydebug] ");
    out.write_padded(state_, 3);
    out.write(": uncovers ");
    out.write_int(below);
    out.put('\n');
  }
  --depth_;
  state_ = below;
  if (yychar_ != kError && trace_) {
    TextWriter& out = console_.out();
    out.write("[yydebug] discard ");
    out.write(yytokname(yychar_));
    out.put('\n');
  }
  yychar_ = kError;
  yyerrflag_ = 3;
  return true;
}

void Parser::report_syntax_error() {
  TextWriter& out = console_.out();
  out.write("syntax error line ");
  out.write_int(console_.line());
  out.write(" near \"");
  out.write(yytokname(yychar_));
  out.write("\"\n\t: expecting");
  int i = state_ + 1;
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

void Parser::trace_shift(std::int16_t token) {
  if (!trace_) return;
  TextWriter& out = console_.out();
  out.write("[yydebug] ");
  out.write_padded(state_, 3);
  out.write(": shift ");
  out.write(yytokname(token));
  out.put('\n');
}

void Parser::trace_reduce(int rule) {
  if (!trace_) return;
  TextWriter& out = console_.out();
  out.write("[yydebug] ");
  out.write_padded(state_, 3);
  out.write(": reduce by ");
  out.write(kRules[rule].text);
  out.put('\n');
}

}  // namespace nuvor::parse
