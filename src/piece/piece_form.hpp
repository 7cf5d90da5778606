// The form of a part: the sections it plays in order, written as musicians
// read a lead sheet. Names of sections play in turn; `|: ... :|` plays what
// it holds twice; endings `[1 ... :| [2 ...` play the music inside the
// repeat once with each ending. For example
//
//   |: A [1 A1 :| [2 A2 B B      plays  A A1 A A2 B B
//
// An ending but the last runs to its repeat sign `:|`; the last ending is the
// one section after its mark, the form going on after it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "piece/piece_file.hpp"

namespace nuvor {

// A named section, as its line gives it: a source, or the part's own source
// when `source` is empty, whole or a range of its bars.
struct FormSection {
  std::string name;
  std::string source;
  std::string path;
  std::int64_t from = 1;
  std::int64_t to = 0;  // 0 for the end of the source
  int line = 0;
};

using FindSection = std::function<const FormSection*(std::string_view name)>;

// Unrolls `form` for a part whose own source is `part` into `turns`; on a
// mistake gives what is wrong.
std::optional<std::string> unroll_form(std::string_view form, const FindSection& find,
                                       const PiecePart& part, std::vector<FormTurn>& turns);

}  // namespace nuvor
