// What the language server tells about a source: nvs2mid's messages at their
// elements, the hover on notes, directives and bar lines, the outline, the
// bar numbers, the semantic tokens and the quick fix.
#include <gtest/gtest.h>

#include <string>

#include "support/lsp_client.hpp"

namespace nuvor::testing {
namespace {

const std::string kUri = "file:///songs/song.NVS";

struct Expected {
  Json range;
  int severity;
  std::string message;
};

TEST(LspDiagnostics, MessagesStandAtTheirElementsInNvs2midsWords) {
  struct Case {
    std::string source;
    std::vector<Expected> expected;
  };
  const std::string chord_open =
      "the end of the piece can't stand here; it takes the ) that closes the chord";
  const Case cases[] = {
      {"C4 D4 E4 |", {}},
      // Three quarters in a first bar of four: a pickup, which fits.
      {":4/4: C4 D4 E4 |", {}},
      // Three quarters in a second bar of four.
      {":4/4: C4 D4 E4 F4 | C4 D4 E4 |",
       {{range(0, 29, 0, 30), 2, "bar 2 holds 3 quarters; 4/4 needs 4"}}},
      {"L0 C",
       {{range(0, 0, 0, 1), 2,
         "a length number of 0, or one that gives no ticks; the length was taken as 1"}}},
      {"C4\nK200 D",
       {{range(1, 0, 1, 1), 2, "a key number after K must be 13 to 127; that tone is left out"}}},
      // The end of the piece is on the line after the last line feed.
      {"C4 D4 (CEG\n", {{range(1, 0, 1, 0), 1, chord_open}}},
      // A character beyond the first plane takes two units of UTF-16.
      {"\"\xF0\x9D\x84\x9E\" C4 (E", {{range(0, 10, 0, 10), 1, chord_open}}},
  };
  for (const Case& c : cases) {
    LspClient client;
    client.open(kUri, c.source);
    const Json got = client.diagnostics(kUri);
    ASSERT_EQ(got.size(), c.expected.size()) << c.source << "\n" << got.dump(1);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i]["range"], c.expected[i].range) << c.source;
      EXPECT_EQ(got[i]["severity"], c.expected[i].severity) << c.source;
      EXPECT_EQ(got[i]["message"], c.expected[i].message) << c.source;
    }
  }
}

TEST(LspDiagnostics, AnOpenChordPointsAtItsBracketAndOffersToCloseIt) {
  LspClient client;
  client.open(kUri, "C4 (CE G4 D4\n");
  const Json got = client.diagnostics(kUri);
  ASSERT_EQ(got.size(), 2u);
  // The length after G can't stand inside a chord that has none.
  EXPECT_EQ(got[0]["range"], range(0, 8, 0, 9));
  EXPECT_EQ(got[0]["message"], "a number can't stand here; it takes the ) that closes the chord");
  EXPECT_EQ(got[0]["relatedInformation"][0]["message"], "the chord ( opened here");
  EXPECT_EQ(got[0]["relatedInformation"][0]["location"]["range"]["start"], position(0, 3));
  EXPECT_EQ(got[0]["relatedInformation"][0]["location"]["uri"], kUri);
  EXPECT_EQ(got[1]["message"], "the compile stopped here");

  const Json actions = client.request("textDocument/codeAction", {{"textDocument", {{"uri", kUri}}},
                                                                  {"range", range(0, 8, 0, 8)},
                                                                  {"context", Json::object()}});
  ASSERT_EQ(actions["result"].size(), 1u);
  const Json& fix = actions["result"][0];
  EXPECT_EQ(fix["kind"], "quickfix");
  EXPECT_EQ(fix["title"], "close the chord with )");
  EXPECT_EQ(fix["edit"]["changes"][kUri][0],
            Json({{"range", range(0, 8, 0, 8)}, {"newText", ")"}}));
  // Applied, the chord is (CE G) with the length 4: no message is left.
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                 {"contentChanges", Json::array({{{"range", range(0, 8, 0, 8)}, {"text", ")"}}})}});
  EXPECT_EQ(client.diagnostics(kUri), Json::array());
  // Away from the mistake there is nothing to fix.
  EXPECT_EQ(client.request("textDocument/codeAction", {{"textDocument", {{"uri", kUri}}},
                                                       {"range", range(0, 0, 0, 1)},
                                                       {"context", Json::object()}})["result"],
            Json::array());
}

// The hints for other notations' habits come as nvs2mid gives them, each
// with its fix as related information and, where one edit mends it, as a
// quick fix over the characters of the habit.
TEST(LspDiagnostics, HabitsOfOtherNotationsComeWithTheirFix) {
  LspClient client;
  client.open(kUri, "L4 Bb C mf D\n");
  const Json got = client.diagnostics(kUri);
  ASSERT_EQ(got.size(), 2u) << got.dump(1);
  EXPECT_EQ(got[0]["range"], range(0, 3, 0, 5));
  EXPECT_EQ(got[0]["severity"], 2);
  EXPECT_EQ(got[0]["message"],
            "a b after a note letter is another note B, not a flat [-Whabit-flat-b]");
  EXPECT_EQ(got[0]["relatedInformation"][0]["message"], "write B- for B flat");
  EXPECT_EQ(got[1]["range"], range(0, 8, 0, 10));

  const Json actions = client.request("textDocument/codeAction", {{"textDocument", {{"uri", kUri}}},
                                                                  {"range", range(0, 8, 0, 8)},
                                                                  {"context", Json::object()}});
  ASSERT_EQ(actions["result"].size(), 1u) << actions.dump(1);
  EXPECT_EQ(actions["result"][0]["title"], "write the loudness as a velocity: @V80 for mf");
  EXPECT_EQ(actions["result"][0]["edit"]["changes"][kUri][0],
            Json({{"range", range(0, 8, 0, 10)}, {"newText", "@V80"}}));
  // Both mended, nothing is left to say.
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                 {"contentChanges", Json::array({{{"text", "L4 B- C @V80 D\n"}}})}});
  EXPECT_EQ(client.diagnostics(kUri), Json::array());
}

TEST(LspDiagnostics, AGroupOpenAtTheEndIsClosedAfterTheLastNote) {
  LspClient client;
  client.open(kUri, "C4 {CDE  \n\n");
  const Json actions = client.request("textDocument/codeAction", {{"textDocument", {{"uri", kUri}}},
                                                                  {"range", range(0, 0, 3, 0)},
                                                                  {"context", Json::object()}});
  ASSERT_EQ(actions["result"].size(), 1u);
  EXPECT_EQ(actions["result"][0]["title"], "close the tuplet with }");
  EXPECT_EQ(actions["result"][0]["edit"]["changes"][kUri][0]["range"], range(0, 7, 0, 7));
}

// At T60 a quarter note (48 ticks) lasts one second.
const std::string kHoverSource = "T60 :3/4: C4 D8. (EG)4 | R2 F# L8 Q6 V12";

TEST(LspHover, TellsTheMusicUnderTheCursor) {
  struct Case {
    int character;
    std::vector<std::string> says;  // each must be in the hover
  };
  const Case cases[] = {
      {0, {"**tempo**: 60 quarter notes a minute", "(it was 120)"}},
      {6, {"**time signature** 3/4: a bar holds 144 ticks"}},
      {10,
       {"**C4** (MIDI 60)", "bar 1, beat 1;", "0.000 s from the start", "step 48 ticks",
        "gate 42 ticks", "velocity 64", "length: `4` at line 1, column 12"}},
      // On the length, the note it belongs to.
      {11, {"**C4** (MIDI 60)"}},
      // A dotted eighth: 36 ticks, sounding 7/8 of them, 31 ticks.
      {13,
       {"**D4** (MIDI 62)", "bar 1, beat 2;", "1.000 s", "tick 48", "step 36 ticks",
        "gate 31 ticks", "length: `8.` at line 1, column 15"}},
      // 84 ticks into the bar: beat 2 and 3/4; a chord's first tone takes no step.
      {18,
       {"**E4** (MIDI 64)", "beat 2 and 3/4", "1.750 s", "step 0 ticks", "gate 42 ticks",
        "length: `4` at line 1, column 22"}},
      {19, {"**G4** (MIDI 67)", "step 48 ticks"}},
      // 48 + 36 + 48 = 132 ticks of the 144 a bar of 3/4 holds: the first
      // bar, short, is a pickup.
      {23,
       {"**bar line**: bar 1 ends, bar 2 begins",
        "bar 1 holds 132 ticks, less than TIME 3/4 asks: a pickup"}},
      {25, {"**rest**", "bar 2, beat 1;", "2.750 s", "step 96 ticks"}},
      // Without a key names are spelled with flats; no length: the default, an eighth.
      {28,
       {"**Gb4** (MIDI 66)", "4.750 s", "step 24 ticks",
        "length: none written, the default length (L)"}},
      {32, {"**default length** L8", "1/8 of a whole note"}},
      {35, {"**gate** Q6", "6 eighths"}},
      {38, {"**volume**: velocity 96", "(it was 64)"}},
  };
  LspClient client;
  client.open(kUri, kHoverSource);
  for (const Case& c : cases) {
    const Json hover = client.request("textDocument/hover", document_at(kUri, 0, c.character));
    ASSERT_TRUE(hover["result"].is_object()) << c.character << hover.dump();
    const std::string text = hover["result"]["contents"]["value"];
    for (const std::string& part : c.says)
      EXPECT_NE(text.find(part), std::string::npos) << c.character << ": " << part << "\n" << text;
  }
  // Between elements there is nothing to tell.
  for (int character : {3, 12, 100})
    EXPECT_TRUE(
        client.request("textDocument/hover", document_at(kUri, 0, character))["result"].is_null())
        << character;
}

TEST(LspHover, KeySignatureSpellsWithSharpsAndTheBarThatFits) {
  LspClient client;
  // One quarter of C, one half of D and one quarter of F sharp: 192 ticks.
  client.open(kUri, ":4/4: C4 D2 F#4 |");
  const Json bar = client.request("textDocument/hover", document_at(kUri, 0, 16));
  EXPECT_NE(bar["result"]["contents"]["value"].get<std::string>().find(
                "bar 1 holds 192 ticks, as TIME 4/4 asks: it fits"),
            std::string::npos);
}

TEST(LspStructure, OutlineFoldsAndBarNumbers) {
  LspClient client;
  client.open(kUri, "\"Intro\" C4 D4 |\nE2 |\n\"Verse\" F1 |\nG1");
  const Json symbols =
      client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})["result"];
  ASSERT_EQ(symbols.size(), 2u) << symbols.dump(1);
  EXPECT_EQ(symbols[0]["name"], "Intro");
  EXPECT_EQ(symbols[0]["range"], range(0, 0, 2, 0));
  ASSERT_EQ(symbols[0]["children"].size(), 2u);
  EXPECT_EQ(symbols[0]["children"][0]["name"], "bar 1");
  EXPECT_EQ(symbols[0]["children"][1]["name"], "bar 2");
  EXPECT_EQ(symbols[0]["children"][1]["range"], range(0, 15, 1, 4));
  EXPECT_EQ(symbols[1]["name"], "Verse");
  ASSERT_EQ(symbols[1]["children"].size(), 2u);
  EXPECT_EQ(symbols[1]["children"][0]["name"], "bar 3");
  EXPECT_EQ(symbols[1]["children"][1]["name"], "bar 4");

  const Json folds =
      client.request("textDocument/foldingRange", {{"textDocument", {{"uri", kUri}}}})["result"];
  EXPECT_EQ(folds[0], Json({{"startLine", 0}, {"endLine", 1}, {"kind", "region"}}));
  EXPECT_EQ(folds[1], Json({{"startLine", 2}, {"endLine", 3}, {"kind", "region"}}));

  const Json hints =
      client.request("textDocument/inlayHint",
                     {{"textDocument", {{"uri", kUri}}}, {"range", range(1, 0, 2, 99)}})["result"];
  ASSERT_EQ(hints.size(), 2u);
  EXPECT_EQ(hints[0]["position"], position(1, 4));
  EXPECT_EQ(hints[0]["label"], "3");
  EXPECT_EQ(hints[1]["position"], position(2, 12));
  EXPECT_EQ(hints[1]["label"], "4");
}

TEST(LspStructure, SemanticTokensAreTheScannersTokens) {
  LspClient client;
  client.open(kUri, "c#4. |\n O5 T90 \"two\nlines\" R^");
  const Json legend = client.request("initialize", Json::object());  // refused: already done
  EXPECT_TRUE(legend.contains("error"));
  const Json data = client.request("textDocument/semanticTokens/full",
                                   {{"textDocument", {{"uri", kUri}}}})["result"]["data"];
  // note 0, accidental 2, length 3, dot 4, barLine 9, octave 6, directive 7,
  // number 8, text 11, rest 1, tie 5: line and start relative to the token before.
  const std::vector<int> expected = {0, 0, 1,  0, 0, 0, 1, 1, 2, 0, 0, 1, 1, 3, 0,  0, 1,
                                     1, 4, 0,  0, 2, 1, 9, 0, 1, 1, 1, 6, 0, 0, 1,  1, 6,
                                     0, 0, 2,  1, 7, 0, 0, 1, 2, 8, 0, 0, 3, 4, 11, 0, 1,
                                     0, 6, 11, 0, 0, 7, 1, 1, 0, 0, 1, 1, 5, 0};
  EXPECT_EQ(data.get<std::vector<int>>(), expected);
}

TEST(LspSync, IncrementalEditsKeepTheEditorsText) {
  struct Edit {
    Json range;  // null: the whole text
    std::string text;
  };
  struct Case {
    std::string start;
    std::vector<Edit> edits;
    std::string result;
  };
  const Case cases[] = {
      {"C4 D4", {{range(0, 3, 0, 4), "E"}}, "C4 E4"},
      {"C4\nD4\n", {{range(0, 2, 1, 0), " "}, {range(0, 5, 0, 5), "|"}}, "C4 D4|\n"},
      // Past a line's end is its end; past the last line the text's end.
      {"C4\nD4", {{range(0, 9, 0, 12), "."}, {range(7, 0, 9, 0), " E"}}, "C4.\nD4 E"},
      // An end before the start is the start: an insertion.
      {"C4", {{range(0, 2, 0, 0), "!"}}, "C4!"},
      // UTF-16 units: the clef takes two.
      {"\"\xF0\x9D\x84\x9E\xC3\xA9\" C", {{range(0, 3, 0, 4), ""}}, "\"\xF0\x9D\x84\x9E\" C"},
      // CR LF: the carriage return belongs to the line break.
      {"C4\r\nD4", {{range(0, 2, 0, 9), " E4"}}, "C4 E4\r\nD4"},
      {"C4", {{nullptr, "D4 E4"}, {range(0, 2, 0, 2), " F4"}}, "D4 F4 E4"},
  };
  for (const Case& c : cases) {
    LspClient client;
    client.open(kUri, c.start);
    Json changes = Json::array();
    for (const Edit& e : c.edits) {
      if (e.range.is_null()) {
        changes.push_back({{"text", e.text}});
      } else {
        changes.push_back({{"range", e.range}, {"text", e.text}});
      }
    }
    client.notify("textDocument/didChange",
                  {{"textDocument", {{"uri", kUri}, {"version", 2}}}, {"contentChanges", changes}});
    EXPECT_EQ(client.server().document(kUri)->text.text(), c.result) << c.start;
  }
}

// A list of changes with a bad one in it: those before it are the text, and
// what the server says follows that text.
TEST(LspSync, AChangeOfTheWrongShapeEndsTheListButNotTheIndex) {
  LspClient client;
  client.open(kUri, "C4 D4");
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                 {"contentChanges", Json::array({{{"range", range(0, 3, 0, 4)}, {"text", "H"}},
                                                 {{"range", range(0, 0, 0, 1)}, {"text", 7}}})}});
  EXPECT_EQ(client.server().document(kUri)->text.text(), "C4 H4");
  const Json got = client.diagnostics(kUri);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0]["range"], range(0, 3, 0, 4));
}

}  // namespace
}  // namespace nuvor::testing
