#include "score/actions.hpp"

namespace nuvor {

using namespace actions;

// The dispatch of each reduction to its rule's action. Rules without one
// change nothing but the parser's stacks.
void run_action(int rule, ActionContext& c) {
  switch (rule) {
    case 3:  // element : : # DIGIT :
      return sharp_key(c);
    case 4:  // element : : + DIGIT :
      return sharp_key(c);
    case 5:  // element : : - DIGIT :
      return flat_key(c);
    case 6:  // element : : DIGIT :
      return sharp_key(c);
    case 7:  // element : : DIGIT / DIGIT :
      return time_signature(c);
    case 8:  // element : |
      return bar_line(c);
    case 10:  // element : note
      return note_element(c);
    case 14:  // element : V DIGIT
      return volume(c);
    case 15:  // element : L DIGIT
      return default_length(c);
    case 16:  // element : Q DIGIT
      return gate(c);
    case 17:  // element : T DIGIT
      return tempo(c);
    case 19:  // element : @ V DIGIT
      return volume_exact(c);
    case 28:  // note : tone length
      return note_with_length(c);
    case 29:  // note : tone * length
      return sequence(c);
    case 30:  // note : { tones } DIGIT
      return tuplet(c);
    case 31:  // note : { tones } DIGIT ^
      return tuplet_tied(c);
    case 32:  // note : { tones } DIGIT .
      return tuplet_dotted(c);
    case 33:  // note : { tones } DIGIT . ^
      return tuplet_dotted_tied(c);
    case 34:  // note : { tones } DIGIT . .
      return tuplet_double_dotted(c);
    case 35:  // note : { tones } DIGIT . . ^
      return tuplet_double_dotted_tied(c);
    case 39:  // tone : TONE
      return letter(c);
    case 40:  // tone : TONE #
      return letter_sharp(c);
    case 41:  // tone : TONE +
      return letter_sharp(c);
    case 42:  // tone : TONE -
      return letter_flat(c);
    case 43:  // tone : TONE =
      return letter_natural(c);
    case 44:  // tone : K DIGIT
      return key_number(c);
    case 45:  // .1 :
      return group_open(c);
    case 46:  // .2 :
      return group_close(c);
    case 51:  // length_element : |
      return list_bar_mark(c);
    case 52:  // length_element : note
      return list_note(c);
    case 53:  // length : leng
      return length_plain(c);
    case 54:  // length : leng ^
      return length_tied(c);
    case 55:  // .3 :
      return list_open(c);
    case 56:  // length : [ .3 lengthes ]
      return list_close(c);
    case 57:  // leng : digit
      return leng_plain(c);
    case 58:  // leng : digit .
      return leng_dotted(c);
    case 59:  // leng : digit . .
      return leng_double_dotted(c);
    case 60:  // leng : digit . . .
      return leng_triple_dotted(c);
    case 61:  // digit :
      return digit_default(c);
    case 62:  // digit : DIGIT
      return digit_written(c);
    case 63:  // oct : O DIGIT
      return octave_set(c);
    case 64:  // oct : >
      return octave_up(c);
    case 65:  // oct : <
      return octave_down(c);
    default:
      return;
  }
}

}  // namespace nuvor
