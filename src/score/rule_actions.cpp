#include "score/actions.hpp"

namespace nuvor {

using namespace actions;

const std::array<Action, parse::kRuleCount> kRuleActions = {
    nullptr,                    // 0  S' : mml
    nullptr,                    // 1  mml :
    nullptr,                    // 2  mml : mml element
    sharp_key,                  // 3  element : : # DIGIT :
    sharp_key,                  // 4  element : : + DIGIT :
    flat_key,                   // 5  element : : - DIGIT :
    sharp_key,                  // 6  element : : DIGIT :
    time_signature,             // 7  element : : DIGIT / DIGIT :
    bar_line,                   // 8  element : |
    nullptr,                    // 9  element : _ tone
    note_element,               // 10 element : note
    nullptr,                    // 11 element : M DIGIT
    nullptr,                    // 12 element : oct
    nullptr,                    // 13 element : S DIGIT
    volume,                     // 14 element : V DIGIT
    default_length,             // 15 element : L DIGIT
    gate,                       // 16 element : Q DIGIT
    tempo,                      // 17 element : T DIGIT
    nullptr,                    // 18 element : @ DIGIT
    volume_exact,               // 19 element : @ V DIGIT
    nullptr,                    // 20 element : @ W DIGIT
    nullptr,                    // 21 element : M
    nullptr,                    // 22 element : M F
    nullptr,                    // 23 element : M B
    nullptr,                    // 24 element : Y DIGIT , DIGIT
    nullptr,                    // 25 element : Z DIGIT , DIGIT
    nullptr,                    // 26 element : !
    nullptr,                    // 27 element : error
    note_with_length,           // 28 note : tone length
    sequence,                   // 29 note : tone * length
    tuplet,                     // 30 note : { tones } DIGIT
    tuplet_tied,                // 31 note : { tones } DIGIT ^
    tuplet_dotted,              // 32 note : { tones } DIGIT .
    tuplet_dotted_tied,         // 33 note : { tones } DIGIT . ^
    tuplet_double_dotted,       // 34 note : { tones } DIGIT . .
    tuplet_double_dotted_tied,  // 35 note : { tones } DIGIT . . ^
    nullptr,                    // 36 tones :
    nullptr,                    // 37 tones : tones tone
    nullptr,                    // 38 tones : tones oct
    letter,                     // 39 tone : TONE
    letter_sharp,               // 40 tone : TONE #
    letter_sharp,               // 41 tone : TONE +
    letter_flat,                // 42 tone : TONE -
    letter_natural,             // 43 tone : TONE =
    key_number,                 // 44 tone : K DIGIT
    group_open,                 // 45 .1 :
    group_close,                // 46 .2 :
    nullptr,                    // 47 tone : ( .1 tones .2 )
    nullptr,                    // 48 lengthes :
    nullptr,                    // 49 lengthes : length_element
    nullptr,                    // 50 lengthes : lengthes length_element
    list_bar_mark,              // 51 length_element : |
    list_note,                  // 52 length_element : note
    length_plain,               // 53 length : leng
    length_tied,                // 54 length : leng ^
    list_open,                  // 55 .3 :
    list_close,                 // 56 length : [ .3 lengthes ]
    leng_plain,                 // 57 leng : digit
    leng_dotted,                // 58 leng : digit .
    leng_double_dotted,         // 59 leng : digit . .
    leng_triple_dotted,         // 60 leng : digit . . .
    digit_default,              // 61 digit :
    digit_written,              // 62 digit : DIGIT
    octave_set,                 // 63 oct : O DIGIT
    octave_up,                  // 64 oct : >
    octave_down,                // 65 oct : <
};

}  // namespace nuvor
