// The table-driven shift-reduce parser: pulls tokens from the scanner, runs
// the action of every rule it reduces, reports syntax errors and recovers
// from them through the error token, and writes the trace when asked.
#pragma once

#include <array>
#include <cstdint>

#include "output/console.hpp"
#include "scan/scanner.hpp"
#include "score/actions.hpp"

namespace nuvor::parse {

class Parser {
 public:
  Parser(Scanner& scanner, ActionContext& actions, Console& console, bool trace)
      : scanner_(scanner), actions_(actions), console_(console), trace_(trace) {}
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // 0 when the source was accepted, 1 when the parse gave up.
  int yyparse();

 private:
  static constexpr int kStackDepth = 100;

  // Pushes the current state and a value; false when the stacks are full.
  bool push(std::int16_t value);
  int reduce(int rule);
  // Handles the error action; returns false when the parse gives up.
  bool recover();
  void report_syntax_error();

  void trace_shift(std::int16_t token);
  void trace_reduce(int rule);

  Scanner& scanner_;
  ActionContext& actions_;
  Console& console_;
  bool trace_;

  std::int16_t yychar_ = 0;  // the lookahead held, 0 for none
  std::int16_t held_back_ = 0;
  int yyerrflag_ = 0;
  std::int16_t state_ = 0;
  int depth_ = 0;  // entries on each stack
  std::array<std::int16_t, kStackDepth> state_stack_{};
  // One slot more than the depth: an empty rule's value is preset from the
  // slot just above the top, which is readable even on a full stack.
  std::array<std::int16_t, kStackDepth + 1> value_stack_{};
};

}  // namespace nuvor::parse
