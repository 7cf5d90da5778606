// nvs2mid --live and --watch against headless chromium and raw sockets
// (tests/browser/live_session.mjs): edits in place and by rename show in
// the page and sound where its clock says, a save with a syntax error
// shows nvs2mid's messages while the last version plays on, a piece's part
// edited alone updates the piece, hostile requests are refused, and
// SIGTERM ends each session cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/browser.hpp"
#include "support/midi_events.hpp"
#include "support/run_process.hpp"

namespace nuvor {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;

// Every line the script printed, by its first word.
using Said = std::multimap<std::string, std::vector<std::string>>;

Said read_said(const std::string& text) {
  Said said;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    std::vector<std::string> values;
    for (std::string word; words >> word;) values.push_back(word);
    said.emplace(key, values);
  }
  return said;
}

std::string first(const Said& said, const std::string& key, std::size_t i = 0) {
  const auto found = said.find(key);
  if (found == said.end() || found->second.size() <= i) return "(none)";
  return found->second[i];
}

// The rest of a line after its key, as one text.
std::string rest(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

// A JSON string as the script printed it, with its escapes undone.
std::string json_text(const std::string& quoted) {
  std::string text;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] != '\\') {
      text += quoted[i];
      continue;
    }
    const char escaped = quoted[++i];
    text += escaped == 'n' ? '\n' : escaped;
  }
  return text;
}

std::string first_lines(const std::string& text, int count) {
  std::istringstream in(text);
  std::string lines;
  std::string line;
  for (int i = 0; i < count && std::getline(in, line); ++i) lines += line + "\n";
  return lines;
}

TEST(LiveInBrowser, EditsSoundAndShowWhileTheMusicGoesOn) {
  if (testing::find_chromium().empty()) {
    GTEST_SKIP() << "chromium is not installed: the live page is not played in a browser";
  }
  const std::string missing = testing::browser_scripts_missing();
  ASSERT_TRUE(missing.empty()) << missing;
  TempDir dir("nvs2mid-live-browser");
  ProcessOptions session;
  session.args = {"node", (testing::browser_scripts() / "live_session.mjs").string(),
                  NVS2MID_BINARY, dir.path().string()};
  session.timeout = std::chrono::milliseconds(240000);
  const ProcessResult run = run_process("/usr/bin/env", session);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const Said said = read_said(run.out);
  SCOPED_TRACE(run.out);

  EXPECT_EQ(first(said, "first", 1), "16");  // four bars of four quarters
  // The update came while it played, and the page kept its place.
  EXPECT_EQ(first(said, "kept_place", 2), "true");
  const double before = std::stod(first(said, "kept_place", 0));
  const double after = std::stod(first(said, "kept_place", 1));
  EXPECT_GE(after, before - 50);
  EXPECT_LT(after, before + 2000);
  EXPECT_EQ(first(said, "edited", 3), "true");
  // Bar 3 starts two 4/4 bars (192 ticks each) in; the > of bar 2 left the
  // octave at 5, so its A is note 81, sounding at 880 Hz.
  EXPECT_EQ(first(said, "edit_note", 0), "81");
  EXPECT_EQ(rest(run.out, "edit_text"), "A4 D4 E4 F4 |");
  // At 120 quarters a minute bar 3 starts at 4 s on the page's clock; the
  // page's tones follow its clock 50 ms behind.
  bool heard_the_edit = false;
  for (auto [at, end] = said.equal_range("sounded"); at != end; ++at) {
    const int hz = std::stoi(at->second[0]);
    const int ms = std::stoi(at->second[1]);
    EXPECT_NE(hz, 523) << "the C the edit replaced still sounded";
    if (hz == 880 && ms >= 3980 && ms <= 4120) heard_the_edit = true;
  }
  EXPECT_TRUE(heard_the_edit);

  // The syntax error: nvs2mid's own messages, the line marked, the last
  // version still playing.
  TempDir console_dir("nvs2mid-live-console");
  std::filesystem::copy_file(dir.path() / "faulty.NVS", console_dir.path() / "song.NVS");
  ProcessOptions compile;
  compile.cwd = console_dir.path();
  compile.args = {"--color=never", "song.NVS", "-o", "song.mid"};
  const ProcessResult console = run_process(NVS2MID_BINARY, compile);
  EXPECT_EQ(console.exit_code, 3);
  const std::string shown = json_text(rest(run.out, "messages"));
  EXPECT_EQ(first_lines(shown, 3), first_lines(console.err, 3));
  EXPECT_EQ(shown.rfind("song.NVS:4:7: error: ')' can't stand here", 0), 0u) << shown;
  EXPECT_EQ(first(said, "bad_line"), "4");
  EXPECT_EQ(first(said, "faulty", 3), "true");
  EXPECT_EQ(first(said, "faulty_version"), "2");

  // The editor's save by rename, then a good save clears the messages.
  EXPECT_EQ(first(said, "renamed_version"), "4");
  EXPECT_EQ(first(said, "renamed_messages_hidden"), "true");
  EXPECT_EQ(first(said, "renamed_bad_lines"), "0");
  EXPECT_EQ(rest(run.out, "renamed_text"), "B4 D4 E4 F4 |");

  // Hostile requests: refused, and nothing changed.
  for (auto [at, end] = said.equal_range("refused"); at != end; ++at) {
    EXPECT_NE(at->second[1], "200") << at->second[0];
  }
  EXPECT_EQ(rest(run.out, "refused wrong_host"), "421");
  EXPECT_EQ(rest(run.out, "refused no_host"), "421");
  EXPECT_EQ(first(said, "after_drops"), "200");
  EXPECT_EQ(first(said, "last_version"), "5");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"band", "band.piece", "faulty.NVS", "song.NVS",
                                             "watched.NVS", "watched.mid"}));

  // The piece: melody C D E F in quarters (48 ticks), bass C G in halves
  // from octave 3; the bass's G edited into an A.
  EXPECT_EQ(first(said, "piece_notes"), "48@0,55@96,60@0,62@48,64@96,65@144");
  EXPECT_EQ(first(said, "piece_edited"), "48@0,57@96,60@0,62@48,64@96,65@144");

  // --watch wrote the MIDI file again: now C and E.
  EXPECT_EQ(first(said, "watch_wrote"), "2");
  const testing::MidiCsv midi = testing::read_midi(dir.path() / "watched.mid");
  std::string notes;
  for (const std::string& line : midi.lines) {
    if (line.find("Note_on_c") == std::string::npos) continue;
    const std::vector<std::string> fields = testing::split_fields(line);
    if (fields.size() >= 6 && std::stoi(fields[5]) > 0) notes += fields[4] + " ";
  }
  EXPECT_EQ(notes, "60 64 ");

  // SIGTERM ends every session with status 0.
  EXPECT_EQ(first(said, "stopped"), "0");
  EXPECT_EQ(first(said, "piece_stopped"), "0");
  EXPECT_EQ(first(said, "watch_stopped"), "0");
  // With a SoundFont (where the system has the small General MIDI one), the
  // page says so, plays through it once loaded, and sounds no tone of its own
  // from then on.
  if (said.count("soundfont_sound") > 0) {
    EXPECT_EQ(json_text(rest(run.out, "soundfont_before")),
              "sound: the SoundFont TimGM6mb.sf2, loaded when the music first plays");
    EXPECT_EQ(json_text(rest(run.out, "soundfont_sound")), "sound: the SoundFont TimGM6mb.sf2");
    EXPECT_EQ(first(said, "soundfont_tones", 0), "true");
    EXPECT_EQ(first(said, "soundfont_tones", 1), "true");
    EXPECT_EQ(first(said, "soundfont_stopped"), "0");
  }
}

}  // namespace
}  // namespace nuvor
