/*
 * Turns the text of a piece file into a `Piece` or a list of messages. `parse_piece_file` hands
 * the lines in order to `PieceFileReader`, which splits them into words and collects drafts of
 * parts, sections and the piece's form. What needs the whole file waits for `finish`: handing out
 * channels, unrolling forms and sorting the messages. Channels come before forms because the
 * voices copy their part's channel while their forms are unrolled. Reading goes on after a
 * mistake, so one run can report several, but a file with an error yields no parts.
 */
#include "piece/piece_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <tuple>
#include <utility>

#include "compile/command_line.hpp"
#include "core/general_midi.hpp"
#include "piece/piece_form.hpp"

namespace nuvor {

namespace {

// Channels are kept as 0 to 15 but read and reported as 1 to 16.
constexpr int kChannels = 16;

// One blank-separated word of a line: `value`, `"quoted value"`, `key=value`
// or `key="quoted value"`.
struct Word {
  std::string key;  // empty for a plain word
  std::string value;
  // Tells `name=`, a key with an empty value, from an empty quoted word, which has neither key nor
  // value.
  bool has_key = false;
};

// A part as its line gives it, before channels are handed out.
struct PartDraft {
  PiecePart part;
  // True once the channel is settled before the handing out: named on the line, or set by
  // `check_drums`.
  bool channel_given = false;
  bool instrument_given = false;
  std::array<bool, 8> given{};           // by row of kSettings: already on the line
  std::string form;                      // its own form, as written
  bool ok = true;                        // its line holds no mistake
  std::vector<std::string> voice_forms;  // each further voice's own form, "" for the part's
};

using Problem = std::optional<std::string>;

bool is_blank(char c) {
  // The carriage return is among the blanks, so lines that end in CR LF lose it when trimmed.
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The line up to a "#" that is not inside quotes.
std::string_view without_comment(std::string_view line) {
  // In `name="C# minor" # slow` the cut falls at the second sign. An unclosed quote keeps the rest
  // of the line, and `split_words` then refuses it.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads a value at `i`: quoted up to the closing quote, or up to a blank.
Problem read_value(std::string_view line, std::size_t& i, std::string& value) {
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return "a quote is not closed";
    value.assign(line.substr(i + 1, close - i - 1));
    i = close + 1;
    // Refuses `"a"b`, which would otherwise fall apart into two words.
    if (i < line.size() && !is_blank(line[i])) return "a blank must follow the closing quote";
    return std::nullopt;
  }
  // The value may come out empty without a problem here: `name=` gets through, and `apply_setting`
  // then asks for a value.
  const std::size_t start = i;
  while (i < line.size() && !is_blank(line[i]) && line[i] != '"') ++i;
  if (i < line.size() && line[i] == '"') return "a quote may only open a value";
  value.assign(line.substr(start, i - start));
  return std::nullopt;
}

// Splits at blanks and takes the first `=` outside quotes as the end of a key. `name="Left hand"`
// gives the key `name` and the value `Left hand`, and `a=b=c` gives `a` and `b=c`. A word that
// opens with a quote has no key, so `"a=b"` is one plain value.
Problem split_words(std::string_view line, std::vector<Word>& words) {
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) return std::nullopt;
    Word word;
    if (line[i] != '"') {
      std::size_t end = i;
      while (end < line.size() && !is_blank(line[end]) && line[end] != '=' && line[end] != '"') {
        ++end;
      }
      if (end < line.size() && line[end] == '=') {
        word.key.assign(line.substr(i, end - i));
        word.has_key = true;
        i = end + 1;
        if (word.key.empty()) return "a setting's name is missing before \"=\"";
      }
    }
    if (Problem problem = read_value(line, i, word.value)) return problem;
    words.push_back(std::move(word));
  }
}

std::optional<int> whole_number(std::string_view text) {
  // `from_chars` reads a minus sign but no plus, so a plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: `12x` stops at the `x` and gives nothing, as does a number
  // too large for an `int`.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// Text that is no number and a number out of range get the same message, and `out` keeps its old
// value in both cases.
Problem number_in_range(std::string_view key, std::string_view text, int low, int high,
                        std::string_view unit, int& out) {
  const std::optional<int> value = whole_number(text);
  if (value && *value >= low && *value <= high) {
    out = *value;
    return std::nullopt;
  }
  return std::string(key) + " must be " + std::to_string(low) + " to " + std::to_string(high) +
         std::string(unit) + ", not \"" + std::string(text) + "\"";
}

Problem set_name(std::string_view value, PartDraft& draft) {
  draft.part.name = value;
  return std::nullopt;
}

Problem set_instrument(std::string_view value, PartDraft& draft) {
  draft.instrument_given = true;
  // A number is tried before a name, so digits are not looked up among the General MIDI names.
  if (const std::optional<int> number = whole_number(value)) {
    if (*number < 1 || *number > 128) {
      return "instrument numbers run from 1 to 128, not " + std::to_string(*number);
    }
    // The file counts instruments from 1, programs count from 0: `instrument=25` is stored as 24.
    draft.part.program = static_cast<std::uint8_t>(*number - 1);
    return std::nullopt;
  }
  const std::optional<std::uint8_t> program = general_midi_program(value);
  if (!program) {
    return "unknown instrument \"" + std::string(value) +
           "\": give a General MIDI name or number (1 to 128)";
  }
  draft.part.program = *program;
  return std::nullopt;
}

Problem set_channel(std::string_view value, PartDraft& draft) {
  int channel = 0;
  if (Problem problem = number_in_range("channel", value, 1, kChannels, "", channel)) {
    return problem;
  }
  draft.part.channel = static_cast<std::uint8_t>(channel - 1);
  draft.channel_given = true;
  return std::nullopt;
}

Problem set_transpose(std::string_view value, PartDraft& draft) {
  int semitones = 0;
  if (Problem problem = number_in_range("transpose", value, -127, 127, " semitones", semitones)) {
    return problem;
  }
  draft.part.transpose = static_cast<std::int16_t>(semitones);
  return std::nullopt;
}

Problem set_volume(std::string_view value, PartDraft& draft) {
  int volume = 0;
  if (Problem problem = number_in_range("volume", value, 0, 127, "", volume)) return problem;
  draft.part.volume = static_cast<std::int16_t>(volume);
  return std::nullopt;
}

Problem set_pan(std::string_view value, PartDraft& draft) {
  int pan = 0;
  if (Problem problem =
          number_in_range("pan", value, 0, 127, " (0 left, 64 centre, 127 right)", pan)) {
    return problem;
  }
  draft.part.pan = static_cast<std::int16_t>(pan);
  return std::nullopt;
}

Problem set_form(std::string_view value, PartDraft& draft) {
  // Kept as text for now, since the sections it names may be defined further down the file;
  // `unroll_forms` reads it at the end.
  draft.form = value;
  return std::nullopt;
}

Problem set_drums(std::string_view, PartDraft& draft) {
  draft.part.drums = true;
  return std::nullopt;
}

// What may follow a part's source: each setting and what it does.
struct Setting {
  std::string_view key;
  bool takes_value;
  Problem (*apply)(std::string_view value, PartDraft& draft);
};

// A row's place here is also its place in `PartDraft::given`. A new setting needs a row and a
// longer `given`, which the assertion below enforces.
constexpr std::array<Setting, 8> kSettings{{
    {"name", true, set_name},
    {"instrument", true, set_instrument},
    {"channel", true, set_channel},
    {"transpose", true, set_transpose},
    {"volume", true, set_volume},
    {"pan", true, set_pan},
    {"drums", false, set_drums},
    {"form", true, set_form},
}};

static_assert(std::tuple_size_v<decltype(PartDraft::given)> == kSettings.size());

Problem apply_setting(const Word& word, PartDraft& draft) {
  // A plain word is its own key: `drums` stands complete, while a bare `channel` is found in the
  // table and then refused for want of a value.
  const std::string_view key = word.has_key ? std::string_view(word.key) : word.value;
  std::size_t row = 0;
  while (row < kSettings.size() && kSettings[row].key != key) ++row;
  if (row == kSettings.size()) return "unknown setting \"" + std::string(key) + "\"";
  const Setting* setting = &kSettings[row];
  if (draft.given[row]) return std::string(key) + " is given twice";
  // Marked before the value is looked at, so `pan=200 pan=64` reports both the range and the
  // repetition.
  draft.given[row] = true;
  if (setting->takes_value && !word.has_key)
    return std::string(key) + " needs a value: " + std::string(key) + "=...";
  if (setting->takes_value && word.value.empty()) return std::string(key) + " needs a value";
  if (!setting->takes_value && word.has_key) return std::string(key) + " takes no value";
  return setting->apply(word.value, draft);
}

// Keeps the slash, so that a source can be appended directly: `songs/band` gives `songs/`. A name
// without a folder gives an empty text, and sources then stay relative to the working directory.
std::string folder_of(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  return slash == std::string_view::npos ? std::string()
                                         : std::string(file_name.substr(0, slash + 1));
}

// The file name without its folder and from its first '.' on.
std::string stem_of(std::string_view path) {
  // `band/bass.v2.NVS` gives `bass`, and a name that begins with a dot gives an empty text.
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return std::string(path.substr(0, path.find('.')));
}

// Takes each line once through `read_line`, then one call of `finish`, which moves the result out
// and leaves the reader spent.
class PieceFileReader {
 public:
  PieceFileReader(std::string_view file_name, const SourceExists& source_exists)
      : file_name_(file_name), folder_(folder_of(file_name)), source_exists_(source_exists) {}

  void read_line(std::string_view line, int number);
  PieceFileResult finish();

 private:
  void error(int line, std::string_view what);
  void read_piece_line(std::string_view rest, int number);
  void read_part_line(const std::vector<Word>& words, int number);
  void read_voice_line(const std::vector<Word>& words, int number);
  void read_section_line(const std::vector<Word>& words, int number);
  void read_form_line(std::string_view rest, int number);
  Problem read_bars(const std::vector<Word>& words, std::size_t i, FormSection& section);
  std::string path_of(const std::string& source) const;
  void unroll_forms();
  void unroll_voice_forms(PartDraft& draft, const FindSection& find);
  void check_drums(PartDraft& draft);
  void give_out_channels();

  // This view and the `source_exists_` reference own nothing, so what they refer to has to outlive
  // the reader.
  std::string_view file_name_;
  std::string folder_;
  const SourceExists& source_exists_;
  PieceFileResult result_;
  std::vector<std::pair<int, std::string>> errors_;  // by line, 0 for the whole file
  // Lines count from 1, so 0 stands for a piece not named yet; `form_line_` works the same way.
  int piece_line_ = 0;
  std::vector<PartDraft> drafts_;
  // Holds the message about too many parts to one, however many part lines follow.
  bool too_many_parts_ = false;
  std::vector<FormSection> sections_;
  std::string form_;  // the form of every part without one of its own
  int form_line_ = 0;
};

void PieceFileReader::error(int line, std::string_view what) {
  std::string message(file_name_);
  // A line of 0 leaves the number out, and `finish` sorts such a message before all numbered ones.
  if (line > 0) message += ":" + std::to_string(line);
  message += ": ";
  message += what;
  errors_.emplace_back(line, std::move(message));
}

void PieceFileReader::read_line(std::string_view raw, int number) {
  const std::string_view line = trimmed(without_comment(raw));
  if (line.empty()) return;
  std::vector<Word> words;
  if (Problem problem = split_words(line, words)) return error(number, *problem);
  // The trimmed line is not empty, so it gave at least one word.
  const Word& first = words.front();
  // The value alone would also match a quoted `"piece"`. The look at the raw line rules that out,
  // and the cut after five letters depends on it.
  if (!first.has_key && first.value == "piece" && line.starts_with("piece")) {
    return read_piece_line(line.substr(5), number);
  }
  if (!first.has_key && first.value == "part" && line.starts_with("part")) {
    return read_part_line(words, number);
  }
  if (!first.has_key && first.value == "voice" && line.starts_with("voice")) {
    return read_voice_line(words, number);
  }
  if (!first.has_key && first.value == "section" && line.starts_with("section")) {
    return read_section_line(words, number);
  }
  if (!first.has_key && first.value == "form" && line.starts_with("form")) {
    return read_form_line(line.substr(4), number);
  }
  error(number,
        "a line starts with \"piece\", \"part\", \"voice\", \"section\" or \"form\", not \"" +
            std::string(line.substr(0, line.find_first_of(" \t"))) + "\"");
}

void PieceFileReader::read_piece_line(std::string_view rest, int number) {
  // The name is taken from the line rather than from its words, so `piece Two Old Songs` needs no
  // quotes and keeps its inner blanks.
  std::string_view name = trimmed(rest);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  if (piece_line_ != 0) {
    return error(number,
                 "the piece is named twice (first on line " + std::to_string(piece_line_) + ")");
  }
  if (name.empty()) return error(number, "the piece needs a name after \"piece\"");
  // Set only once a name is found, so a bare `piece` line does not count as the first naming.
  piece_line_ = number;
  result_.piece.name = name;
}

void PieceFileReader::read_part_line(const std::vector<Word>& words, int number) {
  if (drafts_.size() >= kMostParts) {
    if (!too_many_parts_) {
      too_many_parts_ = true;
      error(number, "a piece holds at most " + std::to_string(kMostParts) +
                        " parts: a MIDI file's tracks, less the first");
    }
    return;
  }
  if (words.size() < 2 || words[1].has_key) return error(number, "a part needs its source");
  PartDraft draft;
  draft.part.line = number;
  draft.part.source = input_name(words[1].value);
  draft.part.path = path_of(draft.part.source);
  // The default, set before the settings are read so that `name=` replaces it.
  draft.part.name = stem_of(draft.part.source);
  bool ok = true;
  for (std::size_t i = 2; i < words.size(); ++i) {
    if (words[i].value.empty() && !words[i].has_key) {
      error(number, "an empty quoted word stands where a setting should");
      ok = false;
    } else if (Problem problem = apply_setting(words[i], draft)) {
      error(number, *problem);
      ok = false;
    }
  }
  if (!source_exists_(draft.part.path)) {
    error(number, "can't find the source " + draft.part.path);
    ok = false;
  }
  // Run only on a line without mistakes, whose values are complete. What it finds is reported but
  // leaves `ok` as it is, so the part's form is still unrolled and its mistakes are told too.
  if (ok) check_drums(draft);
  draft.ok = ok;
  // Stored even when the line is wrong, so that voice lines below it still join this part and not
  // the one before.
  drafts_.push_back(std::move(draft));
}

// `voice SOURCE [form="..."]`: one more voice on the staff of the part above.
void PieceFileReader::read_voice_line(const std::vector<Word>& words, int number) {
  if (drafts_.empty()) return error(number, "a voice line follows the part whose staff it joins");
  PartDraft& draft = drafts_.back();
  if (words.size() < 2 || words[1].has_key || words[1].value.empty()) {
    return error(number, "a voice needs its source: voice SOURCE [form=\"...\"]");
  }
  if (draft.part.drums) {
    // Leaves the part out of `unroll_forms`, which would only add messages to a part already
    // refused.
    draft.ok = false;
    return error(number, "a drum part takes no voices: its drums share one source");
  }
  // The added 1 is the part's own source, which counts as its first voice.
  if (draft.part.voices.size() + 1 >= kMostVoices) {
    draft.ok = false;
    return error(number, "a part holds at most " + std::to_string(kMostVoices) +
                             " voices, its own source the first (part on line " +
                             std::to_string(draft.part.line) + ")");
  }
  PiecePart voice;
  voice.source = input_name(words[1].value);
  voice.path = path_of(voice.source);
  voice.line = number;
  // The first voice line finds no voices stored and becomes voice 2; the part's own source is
  // voice 1.
  voice.voice = static_cast<int>(draft.part.voices.size()) + 2;
  std::string form;
  bool ok = true;
  for (std::size_t i = 2; i < words.size(); ++i) {
    const Word& word = words[i];
    if (!word.has_key || word.key != "form") {
      error(number, "a voice takes only its own form=\"...\", not \"" +
                        (word.has_key ? word.key : word.value) + "\"");
      ok = false;
    } else if (!form.empty() || word.value.empty()) {
      // An empty form has to be refused, because an empty entry in `voice_forms` means that the
      // voice plays its part's form.
      error(number, word.value.empty() ? "form needs a value" : "form is given twice");
      ok = false;
    } else {
      form = word.value;
    }
  }
  if (!source_exists_(voice.path)) {
    error(number, "can't find the source " + voice.path);
    ok = false;
  }
  if (!ok) draft.ok = false;
  // Both lists grow together, also for a voice with a mistake, because `unroll_voice_forms` pairs
  // them by index.
  draft.voice_forms.push_back(std::move(form));
  draft.part.voices.push_back(std::move(voice));
}

std::string PieceFileReader::path_of(const std::string& source) const {
  // Relative sources start from the piece file's folder: with `songs/band`, the source `bass.NVS`
  // is read from `songs/bass.NVS`.
  return source.starts_with('/') ? source : folder_ + source;
}

// `section NAME [SOURCE] [bars FIRST-LAST]`: without a source, the bars of
// the source of the part that plays it.
void PieceFileReader::read_section_line(const std::vector<Word>& words, int number) {
  if (words.size() < 2 || words[1].has_key || words[1].value.empty()) {
    return error(number, "a section needs its name: section NAME [SOURCE] [bars FIRST-LAST]");
  }
  FormSection section;
  section.name = words[1].value;
  section.line = number;
  // A form would read such a word as one of its signs. Taking the first character needs a name
  // that is not empty, which the check above ensures.
  if (section.name == "|:" || section.name == ":|" || section.name.front() == '[') {
    return error(number, "\"" + section.name + "\" is a sign of the form, not a section's name");
  }
  for (const FormSection& other : sections_) {
    if (other.name == section.name) {
      return error(number, "section " + section.name + " is defined twice (first on line " +
                               std::to_string(other.line) + ")");
    }
  }
  std::size_t i = 2;
  // The word `bars` in this place begins a range, so `section A bars 1-8` has no source of its
  // own.
  if (i < words.size() && !words[i].has_key && words[i].value != "bars") {
    section.source = input_name(words[i].value);
    section.path = path_of(section.source);
    // The section is still kept, so a form that names it does not also complain of an unknown
    // section.
    if (!source_exists_(section.path)) {
      error(number, "can't find the source " + section.path);
    }
    ++i;
  }
  if (Problem problem = read_bars(words, i, section)) return error(number, *problem);
  sections_.push_back(std::move(section));
}

Problem PieceFileReader::read_bars(const std::vector<Word>& words, std::size_t i,
                                   FormSection& section) {
  if (i == words.size()) return std::nullopt;
  // Exactly two words have to be left. The count is tested before `words[i + 1]` is read, which
  // would otherwise run past the end.
  if (words[i].has_key || words[i].value != "bars" || i + 2 != words.size() ||
      words[i + 1].has_key) {
    return std::string("a section is a source, or its bars as in \"tune.NVS bars 1-8\"");
  }
  const std::string& range = words[i + 1].value;
  // `9-16` splits into 9 and 16. Without a dash the whole text is the first bar and also the last,
  // so `5` means bar 5 alone. `-3` leaves nothing before the dash and is refused.
  const std::size_t dash = range.find('-');
  const std::optional<int> first = whole_number(std::string_view(range).substr(0, dash));
  const std::optional<int> last =
      dash == std::string::npos ? first : whole_number(std::string_view(range).substr(dash + 1));
  // `whole_number` accepts a leading plus, so `+1-8` has to be refused here. Equal ends pass:
  // `9-9` is one bar.
  if (!first || !last || range.starts_with('+') || *first < 1 || *last < *first) {
    return "bars are counted from 1, the first before the last, as in \"bars 9-16\", not \"" +
           range + "\"";
  }
  section.from = *first;
  section.to = *last;
  return std::nullopt;
}

void PieceFileReader::read_form_line(std::string_view rest, int number) {
  if (form_line_ != 0) {
    return error(number, "the piece's form is given twice (first on line " +
                             std::to_string(form_line_) + ")");
  }
  form_ = trimmed(rest);
  if (form_.empty()) return error(number, "the form names no sections");
  // Set only when the form holds some text, so a line other than 0 also means that `form_` is not
  // empty.
  form_line_ = number;
}

// Every part plays its own form, or the piece's: both unrolled here, once all
// sections are known.
void PieceFileReader::unroll_forms() {
  // Hands out pointers into `sections_`, which no longer grows once all lines are read.
  const FindSection find = [this](std::string_view name) -> const FormSection* {
    for (const FormSection& section : sections_) {
      if (section.name == name) return &section;
    }
    return nullptr;
  };
  bool piece_form_said = false;
  for (PartDraft& draft : drafts_) {
    if (!draft.ok) continue;
    const bool own = !draft.form.empty();
    // Done before the part's own form is looked at, because a voice can have a form when its part
    // has none, and needs the part's settings in either case.
    unroll_voice_forms(draft, find);
    if (!own && form_line_ == 0) continue;
    const Problem problem =
        unroll_form(own ? draft.form : form_, find, draft.part, draft.part.form);
    if (!problem) continue;
    if (own) {
      error(draft.part.line, *problem);
    } else if (!piece_form_said) {
      error(form_line_, *problem);
      // A mistake in the shared form would come back for every part that plays it; eight such
      // parts give one message, on the form's line.
      piece_form_said = true;
    }
  }
}

// A voice plays its own form, or its part's; a section without a source of
// its own reads the voice's source.
void PieceFileReader::unroll_voice_forms(PartDraft& draft, const FindSection& find) {
  const std::string& part_form = !draft.form.empty() ? draft.form : form_;
  for (std::size_t i = 0; i < draft.part.voices.size(); ++i) {
    PiecePart& voice = draft.part.voices[i];
    // Copied now and not at the voice line, because the part's channel may have been handed out
    // only a moment ago.
    voice.name = draft.part.name;
    voice.program = draft.part.program;
    voice.channel = draft.part.channel;
    voice.transpose = draft.part.transpose;
    voice.volume = draft.part.volume;
    voice.pan = draft.part.pan;
    const std::string& own = draft.voice_forms[i];
    // With no form for the voice, its part or the piece, `voice.form` is left as it is.
    if (own.empty() && part_form.empty()) continue;
    // The part's form was said wrong on its own line already.
    const Problem problem = unroll_form(own.empty() ? part_form : own, find, voice, voice.form);
    if (problem && !own.empty()) error(voice.line, *problem);
  }
}

void PieceFileReader::check_drums(PartDraft& draft) {
  PiecePart& part = draft.part;
  const int line = part.line;
  if (part.drums) {
    // `drums channel=10` says the same thing twice and is accepted.
    if (draft.channel_given && part.channel != kDrumChannel) {
      return error(line,
                   "a drum part plays on channel 10, not " + std::to_string(part.channel + 1));
    }
    if (draft.instrument_given) return error(line, "a drum part takes no instrument");
    // Only the value counts, so `transpose=0` is accepted on a drum part.
    if (part.transpose != 0) return error(line, "a drum part takes no transposition");
    part.channel = kDrumChannel;
    // Makes `give_out_channels` treat the part as one with a named channel; otherwise it would
    // replace channel 10 with a free one.
    draft.channel_given = true;
  } else if (draft.channel_given && part.channel == kDrumChannel) {
    error(line, "channel 10 is the drum channel: mark the part \"drums\"");
  }
}

// Named channels first, then the others in order to the parts without one.
void PieceFileReader::give_out_channels() {
  // The first part on each channel, as pointers into `drafts_`, which must not grow while they are
  // in use.
  std::array<const PartDraft*, kChannels> owner{};
  for (PartDraft& draft : drafts_) {
    if (!draft.channel_given) continue;
    const PiecePart& part = draft.part;
    const PartDraft* first = owner[part.channel];
    if (first == nullptr) {
      owner[part.channel] = &draft;
      continue;
    }
    const PiecePart& earlier = first->part;
    const std::string where = "channel " + std::to_string(part.channel + 1) + " (line " +
                              std::to_string(earlier.line) + ")";
    // Parts may share a channel, since it has one program, one volume and one pan for all of them.
    // Each later part is compared with the first owner, so two parts with `channel=3` pass when
    // all three values agree.
    if (earlier.program != part.program) {
      error(part.line, where + " already plays " + std::string(general_midi_name(earlier.program)) +
                           ", not " + std::string(general_midi_name(part.program)));
    } else if (earlier.volume != part.volume || earlier.pan != part.pan) {
      error(part.line, where + " already has volume " + std::to_string(earlier.volume) +
                           " and pan " + std::to_string(earlier.pan) +
                           ": parts on one channel share them");
    }
  }
  // Moves forward only. With channels 1 and 2 named, the first part without one gets 3. Channel 10
  // is passed over, so at most 15 parts can be served here.
  int next = 0;
  for (PartDraft& draft : drafts_) {
    if (draft.channel_given) continue;
    while (next < kChannels && (next == kDrumChannel || owner[next] != nullptr)) ++next;
    if (next == kChannels) {
      error(draft.part.line,
            "no channel is left for this part: parts of one instrument can share "
            "one with channel=N");
      continue;
    }
    draft.part.channel = static_cast<std::uint8_t>(next);
    // Marks the channel as taken, which makes the search move on for the next part, even one with
    // the same instrument.
    owner[next] = &draft;
  }
}

PieceFileResult PieceFileReader::finish() {
  // Said only when nothing else is wrong: if the lines held mistakes, those already explain why
  // there are no parts.
  if (drafts_.empty() && errors_.empty()) error(0, "the piece lists no parts");
  give_out_channels();
  unroll_forms();
  // Channel and form messages arise after all lines are read, so they have to be sorted in among
  // the others. The stable sort keeps messages of one line in the order they were found.
  std::stable_sort(errors_.begin(), errors_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [line, message] : errors_) result_.errors.push_back(std::move(message));
  if (result_.piece.name.empty()) result_.piece.name = stem_of(file_name_);
  for (PartDraft& draft : drafts_) result_.piece.parts.push_back(std::move(draft.part));
  if (!result_.ok()) result_.piece.parts.clear();
  // A member is not moved by a plain `return`, which would copy the whole result.
  return std::move(result_);
}

}  // namespace

PieceFileResult parse_piece_file(std::string_view text, std::string_view file_name,
                                 const SourceExists& source_exists) {
  PieceFileReader reader(file_name, source_exists);
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    reader.read_line(text.substr(0, end), ++number);
    // The last line counts with or without its newline: `a` and `a` plus a newline are both one
    // line. Empty lines in between are passed on too, so the numbers match the file's.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return reader.finish();
}

bool is_piece_file(std::string_view name) {
  // Goes by the end of the name alone, in which upper and lower case differ; the file is not
  // opened.
  return name.ends_with(kPieceExtension);
}

}  // namespace nuvor
