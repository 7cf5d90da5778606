/*
 * Runs a source text through the page's own writer into one string of markup, and notes where the
 * text of each line starts and ends in it. Lines are handed out as views into that string, and two
 * versions are compared line by line from both ends, so that only what lies between goes to the
 * page.
 */
#include "live/shown_lines.hpp"

#include <algorithm>

#include "formats/page/page_source_text.hpp"
#include "io/byte_io.hpp"
#include "io/line_feed_sink.hpp"
#include "io/text_writer.hpp"
#include "live/json_text.hpp"

namespace nuvor {

namespace {

// How PageSourceText frames a line's text.
constexpr std::string_view kTextOpens = "<span class=\"t\">";
constexpr std::string_view kLineCloses = "</span></div>\n";

}  // namespace

ShownLines::ShownLines(std::string_view text) {
  {
    StringSink bytes(markup_);
    LineFeedSink lines(bytes);
    TextWriter writer(lines);
    PageSourceText shown(writer);
    shown.write(text);
    // Closed from the outside in: each stage passes on what it still holds before the one it
    // writes to is finished.
    shown.finish();
    writer.flush();
    lines.finish();
  }
  for (std::size_t at = markup_.find(kTextOpens); at != std::string::npos;
       at = markup_.find(kTextOpens, at)) {
    const std::size_t from = at + kTextOpens.size();
    const std::size_t to = markup_.find(kLineCloses, from);
    // An opening without a close ends the scan before anything is stored, so starts_ and ends_
    // keep the same length.
    if (to == std::string::npos) break;
    starts_.push_back(from);
    ends_.push_back(to);
    at = to + kLineCloses.size();
  }
}

// `index` must be below size(), and the view lasts only as long as this object's markup_.
std::string_view ShownLines::line(std::size_t index) const {
  return std::string_view(markup_).substr(starts_[index], ends_[index] - starts_[index]);
}

std::string ShownLines::change_json(const ShownLines* before, const ShownLines& after) {
  std::size_t from = 0;
  std::size_t kept_after = 0;
  long removed = -1;
  if (before != nullptr) {
    const std::size_t shorter = std::min(before->size(), after.size());
    while (from < shorter && before->line(from) == after.line(from)) ++from;
    // Lines a, b, c against a, x, c give from 1, kept_after 1 and removed 1, and only x is sent.
    while (kept_after < shorter - from && before->line(before->size() - 1 - kept_after) ==
                                              after.line(after.size() - 1 - kept_after)) {
      ++kept_after;
    }
    removed = static_cast<long>(before->size() - from - kept_after);
  }
  std::string out = "{\"from\":" + std::to_string(from) +
                    ",\"removed\":" + std::to_string(removed) + ",\"lines\":[";
  for (std::size_t i = from; i + kept_after < after.size(); ++i) {
    if (i > from) out += ',';
    append_json_string(out, after.line(i));
  }
  out += "]}";
  return out;
}

}  // namespace nuvor
