/*
 * Names a token with a view into static storage: a literal for the named tokens, otherwise one
 * entry of a table of all 256 byte values built at compile time.
 */
#include "parse/token_names.hpp"

#include <array>

#include "parse/tables.hpp"

namespace nuvor::parse {

namespace {

constexpr std::array<char, 256> make_characters() {
  std::array<char, 256> characters{};
  for (int i = 0; i < 256; ++i) characters[i] = static_cast<char>(i);
  return characters;
}
constexpr std::array<char, 256> kCharacters = make_characters();

}  // namespace

std::string_view yytokname(std::int16_t token) {
  switch (token) {
    case kEof:
      return "EOF";
    case kError:
      return "error";
    case kTone:
      return "TONE";
    case kOct:
      return "OCT";
    case kDigit:
      return "DIGIT";
    default:
      break;
  }
  // The cast keeps the index within 0 to 255 for any code; kContinuation, 256, gives character 0.
  return std::string_view(&kCharacters[static_cast<unsigned char>(token)], 1);
}

}  // namespace nuvor::parse
