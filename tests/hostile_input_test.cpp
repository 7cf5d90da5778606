// Hostile input: huge, deep, odd or random sources. Each must end quickly
// (the guard below is generous, for sanitizer builds), touch no memory
// outside its buffers (the sanitizer build runs these too) and give exactly
// the listing and the messages that the rules for unusual input settle.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"
#include "support/crlf.hpp"
#include "support/run_process.hpp"

namespace nuvor::testing {
namespace {

using namespace std::string_literals;

// Far above the one second these inputs take without sanitizers, so that a
// small or busy machine running them under the sanitizers never trips it;
// it only turns a hang into a failure.
constexpr auto kGuard = std::chrono::seconds(60);

// Compiles on a worker thread so that a source that never ends fails the
// test instead of hanging it.
CompiledText compile_guarded(std::string source, CompileSettings settings = {}) {
  auto task = std::make_shared<std::packaged_task<CompiledText()>>(
      [source = std::move(source), settings] { return compile_both(source, settings); });
  std::future<CompiledText> result = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (result.wait_for(kGuard) != std::future_status::ready) {
    ADD_FAILURE() << "the compile did not end within " << kGuard.count() << " s";
    return {};
  }
  return result.get();
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

// The expected-token list of the state between elements.
constexpr std::string_view kElementStart = " EOF : | _ M S V L Q T @ Y Z ! { O > < TONE K (";

std::string syntax_error(std::string_view near, std::string_view expecting, int line = 1) {
  return "syntax error line " + std::to_string(line) + " near \"" + std::string(near) +
         "\"\n\t: expecting" + std::string(expecting) + "\n";
}

struct HostileCase {
  const char* name;
  std::function<std::string()> source;
  std::int16_t whole_ticks;
  std::function<std::string()> listing;  // with plain line feeds
  std::string console;                   // with plain line feeds
  bool accepted;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kC4 = "  60  48  42  64 C 4\n";
const std::string kNestTooDeep = "Nesting Too Deep line 1.\n";

const HostileCase kCases[] = {
    // 1024 lengths are kept, the rest dropped with one message; every inner
    // note still counts its 48 ticks: 48,000,000 wraps to 27648 in 16 bits.
    {"RhythmListOfAMillionEntries", [] { return "C[" + repeat("C4 ", 1000000) + "]|"; }, 192,
     [] { return repeat(kC4, 1024) + "BAR   2 27648\n"; }, "Too Many Notes line 1.\n", true},
    // 1024 pending tones sound as one chord; the tones beyond, the note's
    // own included, are dropped with one message per filling of the buffer.
    {"MorePendingTonesThanTheBufferHolds",
     [] { return repeat("_C", 1100) + " D |" + repeat("_C", 1025) + "E"; }, 192,
     [] {
       const std::string chord = repeat("  60   0  21  64 C 4\n", 1023) + "  60  24  21  64 C 4\n";
       return chord + "BAR   2  24\n" + chord;
     },
     "Too Many Notes line 1.\nToo Many Notes line 1.\n", true},

    // A tuplet of 1100 tones keeps 1024: each step 48 / 1024 = 0 with the
    // remainder 48 on the last; the gate divisor 4 * 1024 * 8 wraps to
    // -32768, so the gates are 0.
    {"TupletOfMoreTonesThanTheBufferHolds", [] { return "{" + repeat("C", 1100) + "}4"; }, 192,
     [] { return repeat("  60   0   0  64 C 4\n", 1023) + "  60  48   0  64 C 4\n"; },
     "Too Many Notes line 1.\n", true},

    // Each level of nesting takes three stack entries: 32 levels fit, 33 do
    // not, and the parse gives up with what was written so far.
    {"MillionOpeningParentheses", [] { return repeat("(", 1000000); }, 192, [] { return ""s; },
     kNestTooDeep, false},
    {"ThirtyTwoGroupLevelsFit", [] { return repeat("(", 32) + "C" + repeat(")", 32) + "4"; }, 192,
     [] { return kC4; }, "", true},
    {"ThirtyThreeGroupLevelsDoNot", [] { return repeat("(", 33) + "C" + repeat(")", 33) + "4"; },
     192, [] { return ""s; }, kNestTooDeep, false},
    // Here the push that does not fit is the one of a reduction (the empty
    // marker before ')'); the lines written before stay, nothing after.
    {"OverflowInAReductionKeepsEarlierLines", [] { return "C4\nT90\n" + repeat("(", 33) + ")D4"; },
     192, [] { return kC4 + "TEMPO 90\n"; }, "Nesting Too Deep line 3.\n", false},
    {"ThirtyTwoRhythmListLevelsFit", [] { return repeat("C[", 32) + "C" + repeat("]", 32); }, 192,
     [] { return "  60  24  21  64 C 4\n"s; }, "", true},
    {"ThirtyThreeRhythmListLevelsDoNot", [] { return repeat("C[", 33) + "C" + repeat("]", 33); },
     192, [] { return ""s; }, kNestTooDeep, false},

    // Dots need room of their own: the innermost C4 with two dots fits 31
    // levels down, not 32.
    {"DottedNoteThirtyOneRhythmListLevelsDown",
     [] { return repeat("C[", 31) + "C4.." + repeat("]", 31); }, 192,
     [] { return "  60  84  73  64 C 4\n"s; }, "", true},
    {"DottedNoteThirtyTwoRhythmListLevelsDown",
     [] { return repeat("C[", 32) + "C4.." + repeat("]", 32); }, 192, [] { return ""s; },
     kNestTooDeep, false},

    // A hundred digits wrap modulo 65536 like any number: 10^100 - 1 gives
    // -1, 10^99 gives 0. C with length number -1 is 192 / -1 = -192 ticks,
    // whose low 10 bits are 832 (gate 832 * 7 / 8 = 728).
    {"HundredDigitNumbers",
     [] {
       const std::string nines(100, '9');
       return "T" + nines + " T1" + std::string(99, '0') + " C" + std::string(99, '0') + "4 C" +
              nines + " K" + std::string(98, '0') + "60 O" + nines;
     },
     192,
     [] { return "TEMPO -1\nTEMPO 0\n" + kC4 + "  60 832 728  64 C 4\n  60  24  21  64 C 4\n"; },
     "Octarb Too Low. line 1.\n", true},

    // The text read so far stays; the message names the line where the
    // quote opened; the parse then ends as at the end of the file.
    {"UnclosedQuoteAfterANote", [] { return "C4 \"abc"s; }, 192, [] { return "abc" + kC4; },
     "Unclosed Quote line 1.\n", true},
    {"UnclosedQuoteNamesTheLineItOpenedOn", [] { return "T120\n\"ab\ncd\n"s; }, 192,
     [] { return "TEMPO 120\nab\ncd\n"s; }, "Unclosed Quote line 2.\n", true},
    // Inside a group the end of the file is then a syntax error, as it would
    // be without the quote.
    {"UnclosedQuoteInsideAGroup", [] { return "(C\"abc"s; }, 192, [] { return "abc"s; },
     "Unclosed Quote line 1.\n" + syntax_error("EOF", " )"), true},
    {"UnclosedQuoteEndedByCtrlZ", [] { return "\"ab\x1a\"cd\" C"s; }, 192, [] { return "ab"s; },
     "Unclosed Quote line 1.\n", true},

    // Sequences without a sounding length: one pass, then the end.
    {"SequenceOfOnlyRests", [] { return "C*[R4 R8] |"s; }, 192,
     [] { return "   0  48   0   0 PAUSE\n   0  24   0   0 PAUSE\nBAR   2  72\n"s; }, "", true},
    {"SequenceOfRestsAndABarMark", [] { return "(CE)*[R4 | R4] |"s; }, 192,
     [] { return "   0  48   0   0 PAUSE\n   0  48   0   0 PAUSE\nBAR   2  96\n"s; }, "", true},
    {"SequenceWithAnEmptyListAfterARest", [] { return "R4 C*[] |"s; }, 192,
     [] { return "   0  48   0   0 PAUSE\nBAR   2  48\n"s; }, "", true},
    {"SequenceWithoutAPendingTone", [] { return "K5*[C4 R4] |"s; }, 192,
     [] { return "   0  48   0   0 PAUSE\nBAR   2  96\n"s; }, "Illegal KEY # line 1.\n", true},

    // Tuplet spans that divide by zero: one message per tuplet, the quotients
    // 0, the events still written, the span (0) added to the bar.
    {"TupletOfLengthZero", [] { return "{CDE}0 |"s; }, 192,
     [] {
       return "  60   0   0  64 C 4\n  62   0   0  64 D 4\n  64   0   0  64 E 4\nBAR   2   0\n"s;
     },
     "Illegal Length line 1.\n", true},
    {"TiedTupletOfLengthZero", [] { return "\n{CDE}0^"s; }, 192,
     [] { return "  60   0   0  64 C 4\n  62   0   0  64 D 4\n  64   0   1  64 E 4\n"s; },
     "Illegal Length line 2.\n", true},
    // 8192 * 3 * 8 is 0 in 16 bits; the span itself is 192 / 8192 = 0.
    {"TupletOfLength8192", [] { return "{CDE}8192 |"s; }, 192,
     [] {
       return "  60   0   0  64 C 4\n  62   0   0  64 D 4\n  64   0   0  64 E 4\nBAR   2   0\n"s;
     },
     "Illegal Length line 1.\n", true},
    {"TiedTupletOfLength8192", [] { return "{C}8192^"s; }, 192,
     [] { return "  60   0   1  64 C 4\n"s; }, "Illegal Length line 1.\n", true},

    // "DEV" used as it converts. At 0 a bare note divides by zero (one
    // message each, also once default_ticks is 0 too); C4 is 0 / 4 = 0.
    {"StartTicksZero", [] { return "C C4 L4 C {CD}4 |"s; }, 0,
     [] {
       return "  60   0   0  64 C 4\n  60   0   0  64 C 4\n  60   0   0  64 C 4\n"
              "  60   0   0  64 C 4\n  62   0   0  64 D 4\n"
              "BAR   2   0\n"s;
     },
     "Illegal Length line 1.\nIllegal Length line 1.\n", true},
    // At -5: a bare note has number -5 / 24 = 0 (a zero divisor); C4 is -1
    // tick, 1023 in 10 bits; C1 -5, 1019; after L2 (default -2) a bare note
    // has number 2 and -2 ticks, 1022.
    {"StartTicksMinusFive", [] { return "C C4 C1 L2 C |"s; }, -5,
     [] {
       return "  60   0   0  64 C 4\n"
              "  60 1023 895  64 C 4\n"
              "  60 1019 891  64 C 4\n"
              "  60 1022 894  64 C 4\n"
              "BAR   2 3064\n"s;
     },
     "Illegal Length line 1.\n", true},
    // At 32767: a bare note has number 1365 and 24 ticks; C4 8191 -> 1023;
    // C3 10922 -> 682; after L1 a bare note is 32767 -> 1023. The tuplet
    // spans 8191 (2730, 2730, 2731) with gate (32767 * 7, wrapped to 32761) /
    // 96 = 341.
    {"StartTicksMaximum", [] { return "C C4 C3 L1 C {CDE}4 |"s; }, 32767,
     [] {
       return "  60  24  21  64 C 4\n"
              "  60 1023 895  64 C 4\n"
              "  60 682 596  64 C 4\n"
              "  60 1023 895  64 C 4\n"
              "  60 2730 341  64 C 4\n"
              "  62 2730 341  64 D 4\n"
              "  64 2731 341  64 E 4\n"
              "BAR   2 10943\n"s;
     },
     "", true},

    // More than 7 sharps or flats: all seven steps take the accidental; the
    // line shows the number as written.
    {"NineSharps", [] { return ":#9: CDEFGAB"s; }, 192,
     [] {
       return "WITH 9 SHARPS\n"
              "  61  24  21  64 C#4\n  63  24  21  64 D#4\n  65  24  21  64 F 4\n"
              "  66  24  21  64 F#4\n  68  24  21  64 G#4\n  70  24  21  64 A#4\n"
              "  72  24  21  64 C 5\n"s;
     },
     "", true},
    {"TwelveFlats", [] { return ":-12: CDEFGAB"s; }, 192,
     [] {
       return "WITH 12 FLATTS\n"
              "  59  24  21  64 B 3\n  61  24  21  64 Db4\n  63  24  21  64 Eb4\n"
              "  64  24  21  64 E 4\n  66  24  21  64 Gb4\n  68  24  21  64 Ab4\n"
              "  70  24  21  64 Bb4\n"s;
     },
     "", true},
    {"LargestSharpCount", [] { return ":32767: C | C"s; }, 192,
     [] { return "WITH 32767 SHARPS\n  61  24  21  64 C#4\nBAR   2  24\n  61  24  21  64 C#4\n"s; },
     "", true},

    // The line counter does not wrap at 16 bits.
    {"LineNumbersPast65535", [] { return repeat("\n", 70000) + "V"; }, 192, [] { return ""s; },
     syntax_error("EOF", " DIGIT", 70001), true},
};

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, EndsWithTheSettledOutput) {
  const HostileCase& c = GetParam();
  CompileSettings settings;
  settings.whole_ticks = c.whole_ticks;
  const CompiledText r = compile_guarded(c.source(), settings);
  EXPECT_EQ(r.listing, crlf(c.listing()));
  EXPECT_EQ(r.console, crlf(c.console));
  EXPECT_EQ(r.accepted, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, Hostile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Every byte value, alone as a source.

struct Expected {
  std::string listing;
  std::string console;
  bool accepted = true;
};

Expected gives_up_at(std::string_view token) {
  return {"", syntax_error(token, kElementStart), false};
}
Expected ends_inside(std::string_view expecting) {
  return {"", syntax_error("EOF", expecting), true};
}

Expected expected_for_lone_byte(unsigned char byte) {
  const unsigned char c = (byte >= 'a' && byte <= 'z') ? byte - 32 : byte;
  switch (c) {
    case 0:     // ends the parse like the end of the file
    case '\t':  // white space
    case '\n':
    case ' ':
    case '\r':  // dropped on reading
    case 26:    // ends the input
    case 'M':   // elements that write nothing
    case '!':
    case '>':
    case '<':
      return {};
    case '"':
      return {"", "Unclosed Quote line 1.\n", true};
    case '|':
      return {"BAR   2   0\n", "", true};
    case 'C':
      return {"  60  24  21  64 C 4\n", "", true};
    case 'D':
      return {"  62  24  21  64 D 4\n", "", true};
    case 'E':
      return {"  64  24  21  64 E 4\n", "", true};
    case 'F':
      return {"  65  24  21  64 F 4\n", "", true};
    case 'G':
      return {"  67  24  21  64 G 4\n", "", true};
    case 'A':
      return {"  69  24  21  64 A 4\n", "", true};
    case 'B':
      return {"  71  24  21  64 B 4\n", "", true};
    case 'P':
    case 'R':
      return {"   0  24   0   0 PAUSE\n", "", true};
    case ':':
      return ends_inside(" DIGIT # + -");
    case '_':
      return ends_inside(" TONE K (");
    case '@':
      return ends_inside(" DIGIT V W");
    case '{':
      return ends_inside(" } O > < TONE K (");
    case '(':
      return ends_inside(" )");
    case 'S':
    case 'V':
    case 'L':
    case 'Q':
    case 'T':
    case 'Y':
    case 'Z':
    case 'O':
    case 'K':
      return ends_inside(" DIGIT");
    default:
      if (c >= '0' && c <= '9') return gives_up_at("DIGIT");
      // Any other byte is a character token no element starts with.
      return gives_up_at(std::string(1, static_cast<char>(c)));
  }
}

TEST(HostileBytes, EveryByteValueOutsideQuotedText) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const Expected e = expected_for_lone_byte(static_cast<unsigned char>(b));
    const CompiledText r = compile_guarded(std::string(1, static_cast<char>(b)));
    EXPECT_EQ(r.listing, crlf(e.listing));
    EXPECT_EQ(r.console, crlf(e.console));
    EXPECT_EQ(r.accepted, e.accepted);
  }
}

TEST(HostileBytes, EveryByteValueInsideQuotedText) {
  // Copied unchanged, NUL and bytes 128 to 255 included, except the three
  // with a meaning of their own: carriage return (dropped), Ctrl-Z (ends the
  // input) and the closing quote.
  std::string inside;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != 26 && b != '"') inside += static_cast<char>(b);
  }
  const CompiledText r = compile_guarded("\"" + inside + "\"C8");
  EXPECT_EQ(r.listing, crlf(inside + "  60  24  21  64 C 4\n"));
  EXPECT_EQ(r.console, "");
  EXPECT_TRUE(r.accepted);

  const CompiledText cr = compile_guarded("\"a\rb\r\n\"");
  EXPECT_EQ(cr.listing, crlf("ab\n"));
  EXPECT_EQ(cr.console, "");

  // A second quote right after a closed one is the token '"'.
  const CompiledText twice = compile_guarded("\"x\"\"y\" C");
  EXPECT_EQ(twice.listing, "x");
  EXPECT_EQ(twice.console, crlf(syntax_error("\"", kElementStart)));
  EXPECT_FALSE(twice.accepted);
}

// ---------------------------------------------------------------------------
// Megabytes of random bytes.

std::string random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

// Every line a random source can put on the console starts like one of the
// messages; nothing else may appear there without the trace and the echo.
bool is_message_line(std::string_view line) {
  for (std::string_view head :
       {"syntax error line ", "\t: expecting", "Illegal Length line ", "Illegal KEY # line ",
        "Octarb Too High. line ", "Octarb Too Low. line ", "Too Many Notes line ",
        "Nesting Too Deep line ", "Unclosed Quote line "}) {
    if (line.starts_with(head)) return true;
  }
  return false;
}

TEST(HostileRandom, SeveralMegabytesOfRandomBytes) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const CompiledText r = compile_guarded(random_bytes(4 << 20, seed));
    std::size_t start = 0;
    while (start < r.console.size()) {
      std::size_t end = r.console.find("\r\n", start);
      ASSERT_NE(end, std::string::npos) << "console text without a line end";
      EXPECT_TRUE(is_message_line(std::string_view(r.console).substr(start, end - start)))
          << r.console.substr(start, end - start);
      start = end + 2;
    }
  }
}

// Random well-formed notation: every kind of element, with numbers of any
// size (zero lengths, wrapping values, rejected K and O numbers included),
// nested a few levels at most, so that the whole source is parsed.
class RandomPiece {
 public:
  explicit RandomPiece(std::uint32_t seed) : gen_(seed) {}

  std::string make(std::size_t size) {
    std::string out;
    while (out.size() < size) {
      element(out, 0);
      out += pick(4) == 0 ? "\n" : " ";
    }
    return out;
  }

 private:
  unsigned pick(unsigned n) { return static_cast<unsigned>(gen_() % n); }

  void number(std::string& out) {
    switch (pick(4)) {
      case 0:
        out += std::to_string(pick(10));
        break;
      case 1:
        out += std::to_string(pick(200));
        break;
      case 2:
        out += std::to_string(pick(70000));
        break;
      default:
        out += std::to_string(1u << pick(17));
        break;
    }
  }

  void tone(std::string& out, int depth) {
    const unsigned kind = depth < 3 ? pick(8) : pick(6);
    if (kind < 5) {
      out += "CDEFGABPRcr"[pick(11)];
      if (pick(3) == 0) out += "#+-="[pick(4)];
    } else if (kind == 5) {
      out += 'K';
      number(out);
    } else {
      out += '(';
      for (unsigned n = pick(4); n > 0; --n) pick(4) == 0 ? octave(out) : tone(out, depth + 1);
      out += ')';
    }
  }

  void octave(std::string& out) {
    if (pick(3) == 0) {
      out += 'O';
      number(out);
    } else {
      out += "<>"[pick(2)];
    }
  }

  void length(std::string& out, int depth) {
    if (depth < 3 && pick(6) == 0) {
      out += '[';
      for (unsigned n = pick(5); n > 0; --n) {
        if (pick(5) == 0) {
          out += '|';
        } else {
          note(out, depth + 1);
        }
        out += ' ';
      }
      out += ']';
      return;
    }
    if (pick(2) == 0) number(out);
    out.append(pick(4), '.');
    if (pick(4) == 0) out += '^';
  }

  void note(std::string& out, int depth) {
    switch (pick(6)) {
      case 0:  // sequence
        tone(out, depth);
        out += '*';
        length(out, depth);
        break;
      case 1:  // tuplet
        out += '{';
        for (unsigned n = pick(5); n > 0; --n) pick(5) == 0 ? octave(out) : tone(out, depth + 1);
        out += '}';
        number(out);
        out.append(pick(3), '.');
        if (pick(3) == 0) out += '^';
        break;
      default:
        tone(out, depth);
        length(out, depth);
        break;
    }
  }

  void element(std::string& out, int depth) {
    switch (pick(16)) {
      case 0:
        out += '|';
        break;
      case 1:
        out += "VLQT"[pick(4)];
        number(out);
        break;
      case 2:
        out += "@V";
        number(out);
        break;
      case 3:
        out += ':';
        out += "#+-"[pick(3)];
        number(out);
        out += ':';
        break;
      case 4:
        out += ':';
        number(out);
        out += '/';
        number(out);
        out += ':';
        break;
      case 5:
        out += '_';
        tone(out, depth);
        break;
      case 6:
        octave(out);
        break;
      case 7: {
        // Quoted text; a note follows, since a quote straight after
        // quoted text would be a syntax error.
        out += '"';
        for (unsigned n = pick(20); n > 0; --n) {
          char c = static_cast<char>(pick(256));
          if (c == '"' || c == 26) c = '\n';
          out += c;
        }
        out += "\" ";
        note(out, depth);
        break;
      }
      case 8:
        out += "M S1 @2 @W3 Y4,5 Z6,7 !";
        break;
      default:
        note(out, depth);
        break;
    }
  }

  std::mt19937 gen_;
};

TEST(HostileRandom, SeveralMegabytesOfRandomNotation) {
  for (std::uint32_t seed : {11u, 12u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const CompiledText r = compile_guarded(RandomPiece(seed).make(4 << 20));
    EXPECT_TRUE(r.accepted);
    EXPECT_GT(r.listing.size(), std::size_t{1} << 20);
    std::size_t start = 0;
    while (start < r.console.size()) {
      std::size_t end = r.console.find("\r\n", start);
      ASSERT_NE(end, std::string::npos) << "console text without a line end";
      const std::string_view line = std::string_view(r.console).substr(start, end - start);
      // Warnings only: the source is well formed and nests only a little.
      EXPECT_TRUE(is_message_line(line) && !line.starts_with("syntax error") &&
                  !line.starts_with("\t:") && !line.starts_with("Nesting") &&
                  !line.starts_with("Unclosed"))
          << line;
      start = end + 2;
    }
  }
}

TEST(HostileRandom, SeveralMegabytesOfRandomQuotedText) {
  std::string inside = random_bytes(4 << 20, 7);
  for (char& c : inside) {
    if (c == '\r' || c == 26 || c == '"') c = 'x';
  }
  const CompiledText r = compile_guarded("\"" + inside + "\"|");
  EXPECT_TRUE(r.listing == crlf(inside + "BAR   2   0\n"))
      << "the quoted text was not copied as it is";
  EXPECT_EQ(r.console, "");
  EXPECT_TRUE(r.accepted);
}

// ---------------------------------------------------------------------------
// The command: a parse that gives up leaves its listing and ends with 0.

#ifdef NUVOR_BINARY
TEST(HostileCommand, GivingUpKeepsTheListingAndEndsWithStatusZero) {
  TempDir dir;
  dir.write("nest.NVS", "T90\n" + repeat("(", 40) + "C4\n");
  ProcessOptions options;
  options.args = {"nest.NVS", "nest.NVD"};
  options.cwd = dir.path();
  options.env = {{"DEV", std::nullopt}, {"DBG", std::nullopt}};
  const ProcessResult r = run_process(NUVOR_BINARY, options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir / "nest.NVD"), crlf("TEMPO 90\n"));
  EXPECT_EQ(r.out, crlf("Nesting Too Deep line 2.\n"));
}
#endif

}  // namespace
}  // namespace nuvor::testing
