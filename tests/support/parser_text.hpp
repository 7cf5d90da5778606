// Expected texts of the parser, written with plain
// line feeds; wrap them in crlf() to compare with what a run wrote.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"

namespace nuvor::testing {

// The expected tokens of state 1, the state between elements, in table order
// (the error entry is not listed).
inline constexpr std::string_view kState1Expected =
    "EOF : | _ M S V L Q T @ Y Z ! { O > < TONE K (";

// "syntax error line %d near \"%s\"\n\t: expecting" + " NAME"... + "\n".
// `expecting` holds the names separated by single blanks, as in
// kState1Expected.
inline std::string syntax_error(long line, std::string_view near, std::string_view expecting) {
  std::string out = "syntax error line " + std::to_string(line) + " near \"";
  out += near;
  out += "\"\n\t: expecting";
  std::size_t pos = 0;
  while (pos < expecting.size()) {
    std::size_t end = expecting.find(' ', pos);
    if (end == std::string_view::npos) end = expecting.size();
    if (end > pos) {
      out += ' ';
      out += expecting.substr(pos, end - pos);
    }
    pos = end + 1;
  }
  out += '\n';
  return out;
}

// Trace lines: "[yydebug] %3d: shift %s\n" and the other trace lines.
inline std::string pad3(int state) {
  std::string n = std::to_string(state);
  while (n.size() < 3) n.insert(n.begin(), ' ');
  return n;
}
inline std::string trace_shift(int state, std::string_view token) {
  return "[yydebug] " + pad3(state) + ": shift " + std::string(token) + "\n";
}
inline std::string trace_reduce(int state, std::string_view rule) {
  return "[yydebug] " + pad3(state) + ": reduce by " + std::string(rule) + "\n";
}
inline std::string trace_uncovers(int state, int below) {
  return "[yydebug] " + pad3(state) + ": uncovers " + std::to_string(below) + "\n";
}
inline std::string trace_discard(std::string_view token) {
  return "[yydebug] discard " + std::string(token) + "\n";
}

// The trace of the source C4, written out
// literally so that the %3d padding is visible.
inline constexpr std::string_view kTraceC4 =
    "[yydebug]   0: reduce by mml :\n"
    "[yydebug]   1: shift TONE\n"
    "[yydebug]  25: reduce by tone : TONE\n"
    "[yydebug]  70: shift DIGIT\n"
    "[yydebug] 113: reduce by digit : DIGIT\n"
    "[yydebug] 120: reduce by leng : digit\n"
    "[yydebug] 118: reduce by length : leng\n"
    "[yydebug] 117: reduce by note : tone length\n"
    "[yydebug]  74: reduce by element : note\n"
    "[yydebug]  69: reduce by mml : mml element\n"
    "[yydebug]   1: reduce by S' : mml\n";

// The listing line of C4 at the start values: 60, 48 ticks, gate 48*7/8 = 42.
inline constexpr std::string_view kListingC4 = "  60  48  42  64 C 4\n";
// The listing line of a bare C at the start values: 24 ticks, gate 21.
inline constexpr std::string_view kListingC = "  60  24  21  64 C 4\n";

// Compiles with the parser trace on, and with everything off.
inline CompiledText traced(std::string_view source) {
  CompileSettings settings;
  settings.parser_trace = true;
  return compile_both(source, settings);
}

inline CompiledText plain(std::string_view source) {
  return compile_both(source, CompileSettings{});
}

// The start and end of every trace: state 0 reduces rule 1 without reading,
// each element ends back in state 1, and state 1 accepts at EOF.
inline const std::string kStart = trace_reduce(0, "mml :");
inline const std::string kElementDone = trace_reduce(69, "mml : mml element");
inline const std::string kAccept = trace_reduce(1, "S' : mml");

}  // namespace nuvor::testing
