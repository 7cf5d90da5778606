// The bar check of a part that plays a form: every pass of a section is
// checked, its bars numbered through the form; a bar a section leaves open
// is closed and checked at the join, but not at the end of the form (as at
// the end of a source); each report names the source the section is read
// from, where its line and column point.
#include <gtest/gtest.h>

#include <string>

#include "io/byte_io.hpp"
#include "io/patchable_sink.hpp"
#include "io/text_writer.hpp"
#include "piece/piece_file.hpp"
#include "piece/piece_midi.hpp"
#include "support/memory_sources.hpp"

namespace nuvor {
namespace {

using testing::MemorySources;
using testing::Sources;

std::string bar_check_of(std::string_view piece_text, const Sources& sources) {
  const PieceFileResult parsed = parse_piece_file(
      piece_text, "song.piece", [&](const std::string& path) { return sources.contains(path); });
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front());
  std::string file;
  std::string said;
  StringPatchableSink out(file);
  StringSink said_sink(said);
  {
    MemorySources memory(sources, 7);
    TextWriter said_text(said_sink);
    PieceMidiSettings settings;
    settings.check_bars = true;
    EXPECT_EQ(write_piece_midi(parsed.piece, memory, out, said_text, settings).status,
              PieceMidiStatus::kWritten);
  }
  return said;
}

TEST(PieceFormBarCheck, EachPassAndEachJoinIsChecked) {
  struct Case {
    const char* name;
    const char* piece;
    Sources sources;
    const char* said;
  };
  const Case cases[] = {
      // Columns:           :3/4: L4 C D E | F G    (G at 20)
      {"a bar the join closes, not the one the form ends in",
       "section A\nform A A\npart a\n",
       {{"a.NVS", ":3/4: L4 C D E | F G\n"}},
       "part 1, a (a.NVS):\r\n"
       "a.NVS:1:20: warning: bar 2 holds 2 quarters; 3/4 needs 3\r\n"},
      // Columns:           :3/4: L4 C D E | F G A B | C D E |   (bar line at 26)
      {"a long bar in each pass, numbered through the form",
       "section A bars 1-2\nsection B bars 3\nform |: A :| B\npart a\n",
       {{"a.NVS", ":3/4: L4 C D E | F G A B | C D E |\n"}},
       "part 1, a (a.NVS):\r\n"
       "a.NVS:1:26: warning: bar 2 holds 4 quarters; 3/4 needs 3\r\n"
       "a.NVS:1:26: warning: bar 4 holds 4 quarters; 3/4 needs 3\r\n"},
      // Columns of b.NVS:  :2/4: L4 C D | E F G |   (bar line at 22)
      {"a section of another source in another time",
       "section A\nsection B b\nform A B\npart a\n",
       {{"a.NVS", ":3/4: L4 C D E |\n"}, {"b.NVS", ":2/4: L4 C D | E F G |\n"}},
       "part 1, a (a.NVS):\r\n"
       "b.NVS:1:22: warning: bar 3 holds 3 quarters; 2/4 needs 2\r\n"},
      {"bars that fit across the joins",
       "section A\nsection B b\nform A B A\npart a\n",
       {{"a.NVS", ":3/4: L4 C D E |\n"}, {"b.NVS", ":2/4: L4 C D | E F |\n"}},
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bar_check_of(c.piece, c.sources), c.said) << c.name;
  }
}

}  // namespace
}  // namespace nuvor
