// The fast engine: the same parse as the reference engine, driven by
// lookups derived from the tables and straight paths for plain notes
// (see DEVELOPERS.md). It writes no trace; a traced compile runs the
// reference engine.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "core/console.hpp"
#include "parse/fast/note_path.hpp"
#include "scan/scanner.hpp"
#include "score/actions.hpp"

namespace nuvor::parse {

// With kPlaces the engine keeps the place of every entry beside its value
// and hands the rule's places to the actions; without, it does none of that
// work (the compiles that nobody asks places of, nuvor's among them).
template <bool kPlaces>
class FastEngine {
 public:
  FastEngine(Scanner& scanner, ActionContext& actions, Console& console)
      : scanner_(scanner), actions_(actions), console_(console) {}
  FastEngine(const FastEngine&) = delete;
  FastEngine& operator=(const FastEngine&) = delete;

  // 0 when the source was accepted, 1 when the parse gave up. Runs once.
  int yyparse();

 private:
  static constexpr int kStackDepth = 100;

  // The parse position. The driver loop keeps a copy in locals, so that the
  // actions it calls cannot force it back to memory on every step.
  struct Position {
    std::int16_t state = 0;
    int depth = 0;            // entries on each stack
    std::int16_t yychar = 0;  // the lookahead held, 0 for none
    std::int16_t held_back = 0;
    int yyerrflag = 0;
  };

  // The driver loop.
  int run();
  // One reduction by rule R: its length and left-hand symbol are constants
  // here. Where the state the reduction uncovers is known when the program
  // is built, kUncovered names it (else -1), and kRoomKnown tells that the
  // caller has made sure the stacks have room for the step.
  template <int R, int kUncovered = -1, bool kRoomKnown = false>
  bool reduce(int& state, int& depth);
  // Its second half: the stacks give up the right-hand side and take the
  // left-hand symbol, with `value` where the rule's action sets one.
  template <int R, int kUncovered, bool kRoomKnown>
  bool reduce_stacks(int& state, int& depth, std::int16_t value);
  // A reduction on a straight path when the table takes it on the token
  // held; false, and nothing done, when it does not.
  template <PathReduction kStep>
  bool reduce_on_path(int& state, int& depth, int token_class);
  // The reductions of a chain that needs no look at a token, in order.
  template <const DefaultChain& kChain, std::size_t... I>
  void reduce_defaults(int& state, int& depth, std::index_sequence<I...>);
  [[gnu::cold, gnu::noinline]] void nesting_too_deep(SourcePlace at);

  // Handles the error action; false when the parse gives up. The
  // lookahead stands at `lookahead`.
  bool recover(Position& at, SourcePlace lookahead);

  Scanner& scanner_;
  ActionContext& actions_;
  Console& console_;

  std::array<std::int16_t, kStackDepth> state_stack_{};
  // One slot more than the depth: an empty rule's value is preset from the
  // slot just above the top, which is readable even on a full stack.
  std::array<std::int16_t, kStackDepth + 1> value_stack_{};
  // With kPlaces, the place of each entry: place_stack_[k + 1] belongs to
  // entry k, and slot 0 is what an empty rule at the start stands on.
  std::array<SourcePlace, kStackDepth + 2> place_stack_{};
};

}  // namespace nuvor::parse
