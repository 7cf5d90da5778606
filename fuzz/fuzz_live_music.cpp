// libFuzzer target: what a live page is sent for a source. The input is
// compiled with places into the note table, and its text into the shown
// lines, as a live version is; so is its first half, as the version before.
// Every event must be valid JSON, and the change from the version before,
// spliced into it as the page splices it, must give the new version.
//
// A crash, a sanitizer report or a failed check (a trap) is the finding.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "compile/compile.hpp"
#include "io/byte_io.hpp"
#include "io/text_writer.hpp"
#include "live/note_table.hpp"
#include "live/shown_lines.hpp"

namespace {

std::vector<std::int64_t> notes_of(std::string_view source) {
  nuvor::EventPlace place;
  nuvor::NoteTable table(&place);
  nuvor::NullSink nowhere;
  nuvor::TextWriter console(nowhere);
  nuvor::CompileSettings settings;
  settings.event_place = &place;
  nuvor::compile(source, table, console, settings);
  table.finish();
  return table.encoded();
}

nlohmann::json parsed(const std::string& text) {
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) __builtin_trap();
  return value;
}

// `before` with the change's items (under `key`) put in place of those it
// removes, items being `width` entries each.
template <typename Item>
std::vector<Item> spliced(const std::vector<Item>& before, const nlohmann::json& change,
                          const char* key, std::size_t width) {
  const auto from = change["from"].get<std::size_t>() * width;
  const auto removed = change["removed"].get<long>();
  const std::size_t gone = removed < 0 ? before.size() : static_cast<std::size_t>(removed) * width;
  if (removed >= 0 && from + gone > before.size()) __builtin_trap();
  std::vector<Item> after(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(from));
  for (const auto& item : change[key]) after.push_back(item.get<Item>());
  after.insert(after.end(), before.begin() + static_cast<std::ptrdiff_t>(from + gone),
               before.end());
  return after;
}

std::vector<std::string> lines_of(const nuvor::ShownLines& lines) {
  std::vector<std::string> all;
  for (std::size_t i = 0; i < lines.size(); ++i) all.emplace_back(lines.line(i));
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const std::string_view half = source.substr(0, size / 2);

  const std::vector<std::int64_t> before = notes_of(half);
  const std::vector<std::int64_t> after = notes_of(source);
  const nlohmann::json whole = parsed(nuvor::NoteTable::change_json(nullptr, after));
  if (spliced<std::int64_t>({}, whole, "notes", 1) != after) __builtin_trap();
  const nlohmann::json change = parsed(nuvor::NoteTable::change_json(&before, after));
  if (spliced(before, change, "notes", nuvor::NoteTable::kFields) != after) __builtin_trap();

  const nuvor::ShownLines old_lines(half);
  const nuvor::ShownLines new_lines(source);
  const nlohmann::json text = parsed(nuvor::ShownLines::change_json(&old_lines, new_lines));
  if (spliced(lines_of(old_lines), text, "lines", 1) != lines_of(new_lines)) __builtin_trap();
  return 0;
}
