// How the score writes a form: the repeats found in the unrolled turns, the
// turns written with their signs, and which repeats every pass reads right.
#include "piece/score_form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piece/piece_form.hpp"
#include "piece/score_repeats.hpp"

namespace nuvor {
namespace {

// The form's turns, every section a bar of the part's own source.
std::vector<FormTurn> unrolled(std::string_view form) {
  static const std::vector<FormSection> sections = {{"A", "", "", 1, 1, 1}, {"B", "", "", 2, 2, 2},
                                                    {"X", "", "", 3, 3, 3}, {"Y", "", "", 4, 4, 4},
                                                    {"Z", "", "", 5, 5, 5}, {"I", "", "", 6, 6, 6}};
  PiecePart part;
  part.source = part.path = "tune.NVS";
  std::vector<FormTurn> turns;
  const auto problem = unroll_form(
      form,
      [](std::string_view name) -> const FormSection* {
        for (const FormSection& s : sections) {
          if (s.name == name) return &s;
        }
        return nullptr;
      },
      part, turns);
  EXPECT_FALSE(problem) << form << ": " << *problem;
  return turns;
}

// The written turns as a musician would sketch them: "|:" and ":|" for the
// repeat bar lines (":|3" a repeat of three passes), "[N" where ending N's
// bracket starts, "]" where a bracket closes and "~" where it is left open.
std::string sketch(const std::vector<FormTurn>& form, const std::vector<WrittenTurn>& written) {
  std::string text;
  for (const WrittenTurn& w : written) {
    if (!text.empty()) text += ' ';
    if (w.forward_repeat) text += "|: ";
    if (w.ending != 0) text += "[" + std::to_string(w.ending) + " ";
    text += form[w.turn].section;
    if (w.close == EndingClose::kStop) text += "]";
    if (w.close == EndingClose::kDiscontinue) text += "~";
    if (w.backward_repeat) text += " :|";
    if (w.times != 0) text += std::to_string(w.times);
  }
  return text;
}

// The turn of the form each turn is read from, by its place in the form.
std::string read_from(const std::vector<std::size_t>& from) {
  std::string text;
  for (std::size_t t = 0; t < from.size(); ++t) {
    if (!text.empty()) text += ' ';
    text += std::to_string(from[t]);
  }
  return text;
}

TEST(ScoreForm, RepeatsAreWrittenOnceWithTheirSignsAndEndings) {
  struct Case {
    const char* form;
    const char* written;
    const char* read_from;  // the written turn (as an index of the form) each turn plays
  };
  const Case cases[] = {
      {"|: A :| |: B :|", "|: A :| |: B :|", "0 0 2 2"},
      {"A A B B", "|: A :| |: B :|", "0 0 2 2"},
      {"A A A", "|: A :| A", "0 0 2"},
      {"|: A B :| X", "|: A B :| X", "0 1 0 1 4"},
      {"|: A [1 X :| [2 Y B A", "|: A [1 X] :| [2 Y~ B A", "0 1 0 3 4 5"},
      {"|: A [1 X :| [2 Y :| [3 Z", "|: A [1 X] :|3 [2 Y] :|3 [3 Z~", "0 1 0 3 0 5"},
      {"I |: A B [1 X Y :| [2 Z", "I |: A B [1 X Y] :| [2 Z~", "0 1 2 3 4 1 2 7"},
      // What no sign expresses is written as it plays.
      {"A B A", "A B A", "0 1 2"},
      {"A B A B", "A B A B", "0 1 2 3"},
  };
  for (const Case& c : cases) {
    const std::vector<FormTurn> form = unrolled(c.form);
    const std::vector<FormRepeat> repeats = find_repeats(form);
    const std::vector<bool> all(repeats.size(), true);
    EXPECT_EQ(sketch(form, written_turns(form.size(), repeats, all)), c.written) << c.form;
    EXPECT_EQ(read_from(played_from(form.size(), repeats, all)), c.read_from) << c.form;
  }
}

TEST(ScoreForm, ARepeatNotWrittenWithSignsIsWrittenOut) {
  const std::vector<FormTurn> form = unrolled("|: A [1 X :| [2 Y |: B :|");
  const std::vector<FormRepeat> repeats = find_repeats(form);
  ASSERT_EQ(repeats.size(), 2u);
  EXPECT_EQ(sketch(form, written_turns(form.size(), repeats, {false, true})), "A X A Y |: B :|");
  EXPECT_EQ(sketch(form, written_turns(form.size(), repeats, {true, false})),
            "|: A [1 X] :| [2 Y~ B B");
}

// Turns of one 4/4 bar each, the marks in force at their start and end.
TurnShape bar_of(std::int16_t tempo, int fifths = 0, int dynamics_in = 3, int dynamics_out = 3) {
  TurnShape turn;
  turn.bars = 1;
  turn.sounds = true;
  turn.opening.tempo = turn.closing.tempo = tempo;
  turn.opening.fifths = turn.closing.fifths = fifths;
  turn.opening.dynamics = dynamics_in;
  turn.closing.dynamics = dynamics_out;
  return turn;
}

TEST(ScoreForm, ARepeatIsWrittenWithSignsOnlyWhereEveryPassReadsRight) {
  struct Case {
    const char* what;
    const char* form;
    std::vector<TurnShape> turns;
    std::vector<bool> written;
  };
  TurnShape short_bar = bar_of(120);
  short_bar.whole_bars = false;
  TurnShape two_bars = bar_of(120);
  two_bars.bars = 2;
  const Case cases[] = {
      {"the same marks throughout",
       "|: A B :|",
       {bar_of(120), bar_of(120), bar_of(120), bar_of(120)},
       {true}},
      {"a tempo marked at the repeat's start holds on every pass",
       "X |: A B :|",
       {bar_of(120), bar_of(90), bar_of(60), bar_of(90), bar_of(60)},
       {true}},
      {"the second pass would come back at B's tempo, with no mark to undo it",
       "|: A B :|",
       {bar_of(120), bar_of(60), bar_of(120), bar_of(60)},
       {false}},
      {"the same with a key",
       "|: A B :|",
       {bar_of(120, 0), bar_of(120, 2), bar_of(120, 0), bar_of(120, 2)},
       {false}},
      {"the second ending would follow the first's dynamics, not the repeat's",
       "|: A [1 X :| [2 Y",
       {bar_of(120, 0, 5, 5), bar_of(120, 0, 0, 0), bar_of(120, 0, 5, 5), bar_of(120, 0, 0, 0)},
       {false}},
      {"the second ending marked, as the first ends elsewhere",
       "|: A [1 X :| [2 Y",
       {bar_of(120, 0, 5, 5), bar_of(120, 0, 0, 1), bar_of(120, 0, 5, 5), bar_of(120, 0, 0, 0)},
       {true}},
      {"a turn that is no whole bars",
       "|: A :| |: B :|",
       {short_bar, short_bar, bar_of(120), bar_of(120)},
       {false, true}},
      {"a later repeat still written once an earlier one is written out",
       "|: A B :| |: X :|",
       {bar_of(120), bar_of(60), bar_of(120), bar_of(60), bar_of(60), bar_of(60)},
       {false, true}},
  };
  for (const Case& c : cases) {
    const std::vector<FormRepeat> repeats = find_repeats(unrolled(c.form));
    EXPECT_EQ(choose_repeats(repeats, {c.turns}), c.written) << c.what;
  }
  // Parts whose bars differ in number cannot share the repeat's bar lines.
  const std::vector<FormRepeat> repeats = find_repeats(unrolled("|: A :|"));
  EXPECT_EQ(choose_repeats(repeats, {{bar_of(120), bar_of(120)}, {two_bars, bar_of(120)}}),
            std::vector<bool>{false});
  // A part that is not the first plays no tempo of its own.
  EXPECT_EQ(choose_repeats(repeats, {{bar_of(120), bar_of(120)}, {bar_of(120), bar_of(60)}}),
            std::vector<bool>{true});
}

TEST(ScoreForm, OnlyPartsThatPlayTheSameFormShareItsRepeats) {
  Piece piece;
  piece.parts.resize(2);
  piece.parts[0].form = unrolled("|: A :| B");
  piece.parts[1].form = unrolled("|: A :| B");
  EXPECT_TRUE(forms_agree(piece));
  piece.parts[1].form = unrolled("A A B");
  EXPECT_FALSE(forms_agree(piece));
  piece.parts[1].form.clear();
  EXPECT_FALSE(forms_agree(piece));
}

}  // namespace
}  // namespace nuvor
