#include "score/actions.hpp"

namespace nuvor {

using namespace actions;

namespace {

using Action = void (*)(ActionContext&);

// The action of a rule that has none.
void no_action(ActionContext&) {}

// Which action each rule runs. Rules without one change nothing but the
// parser's stacks.
constexpr Action action_of(int rule) {
  switch (rule) {
    case 3:  // element : : # DIGIT :
      return &sharp_key;
    case 4:  // element : : + DIGIT :
      return &sharp_key;
    case 5:  // element : : - DIGIT :
      return &flat_key;
    case 6:  // element : : DIGIT :
      return &sharp_key;
    case 7:  // element : : DIGIT / DIGIT :
      return &time_signature;
    case 8:  // element : |
      return &bar_line;
    case 10:  // element : note
      return &note_element;
    case 14:  // element : V DIGIT
      return &volume;
    case 15:  // element : L DIGIT
      return &default_length;
    case 16:  // element : Q DIGIT
      return &gate;
    case 17:  // element : T DIGIT
      return &tempo;
    case 19:  // element : @ V DIGIT
      return &volume_exact;
    case 28:  // note : tone length
      return &note_with_length;
    case 29:  // note : tone * length
      return &sequence;
    case 30:  // note : { tones } DIGIT
      return &tuplet;
    case 31:  // note : { tones } DIGIT ^
      return &tuplet_tied;
    case 32:  // note : { tones } DIGIT .
      return &tuplet_dotted;
    case 33:  // note : { tones } DIGIT . ^
      return &tuplet_dotted_tied;
    case 34:  // note : { tones } DIGIT . .
      return &tuplet_double_dotted;
    case 35:  // note : { tones } DIGIT . . ^
      return &tuplet_double_dotted_tied;
    case 39:  // tone : TONE
      return &letter;
    case 40:  // tone : TONE #
      return &letter_sharp;
    case 41:  // tone : TONE +
      return &letter_sharp;
    case 42:  // tone : TONE -
      return &letter_flat;
    case 43:  // tone : TONE =
      return &letter_natural;
    case 44:  // tone : K DIGIT
      return &key_number;
    case 45:  // .1 :
      return &group_open;
    case 46:  // .2 :
      return &group_close;
    case 51:  // length_element : |
      return &list_bar_mark;
    case 52:  // length_element : note
      return &list_note;
    case 53:  // length : leng
      return &length_plain;
    case 54:  // length : leng ^
      return &length_tied;
    case 55:  // .3 :
      return &list_open;
    case 56:  // length : [ .3 lengthes ]
      return &list_close;
    case 57:  // leng : digit
      return &leng_plain;
    case 58:  // leng : digit .
      return &leng_dotted;
    case 59:  // leng : digit . .
      return &leng_double_dotted;
    case 60:  // leng : digit . . .
      return &leng_triple_dotted;
    case 61:  // digit :
      return &digit_default;
    case 62:  // digit : DIGIT
      return &digit_written;
    case 63:  // oct : O DIGIT
      return &octave_set;
    case 64:  // oct : >
      return &octave_up;
    case 65:  // oct : <
      return &octave_down;
    default:
      return &no_action;
  }
}

}  // namespace

// The dispatch of a reduction to its rule's action: the parser names the
// rule when it is built, so each reduction calls its action directly.
template <int R>
void run_action(ActionContext& c) {
  constexpr Action action = action_of(R);
  action(c);
}

template void run_action<0>(ActionContext& c);
template void run_action<1>(ActionContext& c);
template void run_action<2>(ActionContext& c);
template void run_action<3>(ActionContext& c);
template void run_action<4>(ActionContext& c);
template void run_action<5>(ActionContext& c);
template void run_action<6>(ActionContext& c);
template void run_action<7>(ActionContext& c);
template void run_action<8>(ActionContext& c);
template void run_action<9>(ActionContext& c);
template void run_action<10>(ActionContext& c);
template void run_action<11>(ActionContext& c);
template void run_action<12>(ActionContext& c);
template void run_action<13>(ActionContext& c);
template void run_action<14>(ActionContext& c);
template void run_action<15>(ActionContext& c);
template void run_action<16>(ActionContext& c);
template void run_action<17>(ActionContext& c);
template void run_action<18>(ActionContext& c);
template void run_action<19>(ActionContext& c);
template void run_action<20>(ActionContext& c);
template void run_action<21>(ActionContext& c);
template void run_action<22>(ActionContext& c);
template void run_action<23>(ActionContext& c);
template void run_action<24>(ActionContext& c);
template void run_action<25>(ActionContext& c);
template void run_action<26>(ActionContext& c);
template void run_action<27>(ActionContext& c);
template void run_action<28>(ActionContext& c);
template void run_action<29>(ActionContext& c);
template void run_action<30>(ActionContext& c);
template void run_action<31>(ActionContext& c);
template void run_action<32>(ActionContext& c);
template void run_action<33>(ActionContext& c);
template void run_action<34>(ActionContext& c);
template void run_action<35>(ActionContext& c);
template void run_action<36>(ActionContext& c);
template void run_action<37>(ActionContext& c);
template void run_action<38>(ActionContext& c);
template void run_action<39>(ActionContext& c);
template void run_action<40>(ActionContext& c);
template void run_action<41>(ActionContext& c);
template void run_action<42>(ActionContext& c);
template void run_action<43>(ActionContext& c);
template void run_action<44>(ActionContext& c);
template void run_action<45>(ActionContext& c);
template void run_action<46>(ActionContext& c);
template void run_action<47>(ActionContext& c);
template void run_action<48>(ActionContext& c);
template void run_action<49>(ActionContext& c);
template void run_action<50>(ActionContext& c);
template void run_action<51>(ActionContext& c);
template void run_action<52>(ActionContext& c);
template void run_action<53>(ActionContext& c);
template void run_action<54>(ActionContext& c);
template void run_action<55>(ActionContext& c);
template void run_action<56>(ActionContext& c);
template void run_action<57>(ActionContext& c);
template void run_action<58>(ActionContext& c);
template void run_action<59>(ActionContext& c);
template void run_action<60>(ActionContext& c);
template void run_action<61>(ActionContext& c);
template void run_action<62>(ActionContext& c);
template void run_action<63>(ActionContext& c);
template void run_action<64>(ActionContext& c);
template void run_action<65>(ActionContext& c);

}  // namespace nuvor
