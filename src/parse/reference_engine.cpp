// The driver loop of the shift-reduce parse, its error recovery and its
// trace, one step at a time over the tables of parse/tables.hpp.
#include "parse/reference_engine.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "parse/rule_actions.hpp"
#include "parse/rules.hpp"
#include "parse/syntax_error.hpp"
#include "parse/tables.hpp"
#include "parse/token_names.hpp"

namespace nuvor::parse {
namespace {

constexpr int kStackDepth = 100;

class ReferenceEngine {
 public:
  ReferenceEngine(Scanner& scanner, ActionContext& actions, Console& console, bool trace)
      : scanner_(scanner),
        actions_(actions),
        console_(console),
        trace_(trace),
        keep_places_(actions.event_place != nullptr) {
    // The slot below the first entry: what an empty rule at the start of the
    // piece stands on.
    places_[0] = {1, 1};
  }

  int parse() {
    for (;;) {
      // The state's lookahead list starts after its default pair. A state
      // whose list is empty reads no token.
      int i = state_ + 1;
      if (yychar_ == 0 && kActionPairs[i].token != 0) {
        yychar_ = yylex();
        if (yyerrflag_ > 0) --yyerrflag_;
      }
      while (kActionPairs[i].token != 0 && kActionPairs[i].token != yychar_) {
        i = kActionPairs[i].token == kContinuation ? kActionPairs[i].action : i + 1;
      }
      const std::int16_t action = kActionPairs[i].token != 0 ? kActionPairs[i].action
                                  : yychar_ == kError        ? kErrorAction
                                                             : kActionPairs[state_].action;
      if (action == kErrorAction) {
        if (!recover()) return 1;
      } else if (action < kAccept) {
        trace(": shift ", yytokname(yychar_));
        if (!push(yylval_)) return 1;
        yychar_ = held_back_;
        held_back_ = 0;
        state_ = action;
      } else {
        trace(": reduce by ", kRules[action - kAccept].text);
        if (action == kAccept) return 0;
        if (!reduce(action - kAccept)) return 1;
      }
    }
  }

 private:
  // The next token: a result of 0 or less is the end of the input.
  std::int16_t yylex() {
    const Scanner::Found found = scanner_.find(scanner_.position());
    yylloc_ = scanner_.place_of(found.at);
    if (found.token <= 0) {
      scanner_.set_position(found.at);
      return kEof;
    }
    const Scanner::Read read = scanner_.take(found.at, yylval_);
    scanner_.set_position(read.at);
    yylval_ = read.value;
    return static_cast<std::int16_t>(found.token);
  }

  bool reduce(int rule) {
    const int n = kRules[rule].length;
    // Preset to the value of the first right-hand symbol; for an empty rule
    // that is whatever the slot its result will occupy holds.
    std::int16_t yyval = values_[depth_ - n];
    SourcePlace* const places = places_.data() + 1;
    yyval = run_action(static_cast<Rule>(rule), actions_, values_.data() + depth_, yyval,
                       keep_places_ ? places + depth_ : nullptr);
    if (depth_ == kStackDepth) return nesting_too_deep(places[depth_ - 1]);
    // The left-hand symbol stands where its first symbol did; an empty one
    // where the symbol below it does.
    if (n == 0) places[depth_] = places[depth_ - 1];
    states_[depth_] = state_;
    depth_ += 1 - n;
    const std::int16_t uncovered = states_[depth_ - 1];
    const GotoEntry* entry = goto_list(kRules[rule].lhs);
    while (entry->from_state != uncovered && entry->from_state != -1) ++entry;
    values_[depth_ - 1] = yyval;
    state_ = entry->to_state;
    return true;
  }

  bool push(std::int16_t value) {
    if (depth_ == kStackDepth) return nesting_too_deep(yylloc_);
    states_[depth_] = state_;
    places_[depth_ + 1] = yylloc_;
    values_[depth_++] = value;
    return true;
  }

  // The error action: report, let the error token stand in for the
  // lookahead, drop states until one shifts it, or give up.
  bool recover() {
    if (yyerrflag_ == 0) {
      actions_.rule_place = yylloc_;
      report_syntax_error(
          console_, state_, yychar_,
          innermost_open_bracket(states_.data(), depth_, state_, places_.data() + 1));
    }
    if (yyerrflag_ < 3) {
      held_back_ = yychar_;
    } else {
      if (state_ == 0 || yychar_ == kEof) return false;
      const std::int16_t below = states_[--depth_];
      if (trace_) trace_line(state_, ": uncovers ").write_int(below);
      if (trace_) console_.out().put('\n');
      state_ = below;
      if (trace_ && yychar_ != kError) trace_discard();
    }
    yychar_ = kError;
    yyerrflag_ = 3;
    return true;
  }

  // The stacks are full: reported at the token being shifted, or at the top
  // entry when a reduction has no room.
  bool nesting_too_deep(SourcePlace at) {
    actions_.rule_place = at;
    console_.warn("Nesting Too Deep");
    return false;
  }

  // "[yydebug] %3d: ..." for the current state; the caller ends the line.
  TextWriter& trace_line(std::int16_t state, std::string_view step) {
    TextWriter& out = console_.out();
    out.write("[yydebug] ");
    out.write_padded(state, 3);
    out.write(step);
    return out;
  }
  void trace(std::string_view step, std::string_view what) {
    if (!trace_) return;
    trace_line(state_, step).write(what);
    console_.out().put('\n');
  }
  void trace_discard() {
    TextWriter& out = console_.out();
    out.write("[yydebug] discard ");
    out.write(yytokname(yychar_));
    out.put('\n');
  }

  Scanner& scanner_;
  ActionContext& actions_;
  Console& console_;
  const bool trace_;
  const bool keep_places_;

  std::int16_t state_ = 0;
  std::int16_t yychar_ = 0;  // the lookahead held, 0 for none
  std::int16_t yylval_ = 0;
  std::int16_t held_back_ = 0;
  int yyerrflag_ = 0;
  int depth_ = 0;  // entries on each stack
  std::array<std::int16_t, kStackDepth> states_{};
  // One slot more: an empty rule's preset reads the slot above the top.
  std::array<std::int16_t, kStackDepth + 1> values_{};
  // The place of each entry, one slot below the first (index 0) and one
  // above the top: places_[k + 1] belongs to entry k.
  std::array<SourcePlace, kStackDepth + 2> places_{};
  SourcePlace yylloc_;  // the place of the token last read
};

}  // namespace

int reference_parse(Scanner& scanner, ActionContext& actions, Console& console, bool trace) {
  return ReferenceEngine(scanner, actions, console, trace).parse();
}

}  // namespace nuvor::parse
