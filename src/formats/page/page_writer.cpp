/*
 * Writes the page front to back in one pass, so the order of calls is the order of the page. The
 * constructor writes the head and leaves a script element open, and the events then pass through
 * roll_ into it. finish() ends a page of one source; a page of parts takes finish_roll(), the text
 * of each part, then finish_page(). The numbers written as data attributes tie buttons, turns and
 * texts together for the script.
 */
#include "formats/page/page_writer.hpp"

#include <array>

#include "formats/page/page_script.hpp"
#include "formats/page/page_source_text.hpp"
#include "formats/roll/markup_text.hpp"

namespace nuvor {

namespace {

// Everything before the roll; gives `out` back for the roll to write on.
TextWriter& write_page_head(TextWriter& out, std::string_view title, std::string_view sound) {
  out.write("<!DOCTYPE html>\n");
  out.write(kPageMark);
  // Style and script stand inside the page, so the policy has to allow them inline. Anything of
  // another kind that the page is to load needs its source named here, or the browser refuses it.
  out.write(
      "\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      // Nothing from outside: only what the page holds, and sound files
      // beside it.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:; media-src 'self' "
      "file:\">\n"
      "<title>");
  write_markup_text(out, title);
  out.write("</title>\n<style>\n");
  out.write(kPageStyle);
  out.write("</style>\n</head>\n<body>\n<header>\n<h1>");
  write_markup_text(out, title);
  out.write(
      "</h1>\n"
      "<button id=\"play\" type=\"button\">Play</button>\n"
      "<button id=\"pause\" type=\"button\" disabled>Pause</button>\n"
      "<input id=\"position\" type=\"range\" min=\"0\" max=\"0\" step=\"1\" value=\"0\" "
      "aria-label=\"Position\">\n"
      "<output id=\"clock\">0:00.0</output>\n");
  if (!sound.empty()) {
    // The sound file beside the page; the page's clock follows it.
    out.write("<audio id=\"sound\" preload=\"auto\" src=\"");
    write_link_target(out, sound);
    out.write("\"></audio>\n");
  }
  out.write(
      "<span class=\"hint\">Click a note of the roll or an element of the text to play from "
      "there.</span>\n"
      "</header>\n<main>\n<div id=\"roll\">\n"
      // The roll is kept as text, not parsed, until the script draws the
      // part of it in view: a roll of hours has hundreds of thousands of
      // shapes. (Its text never holds "</script": markup text is escaped.)
      "<script type=\"text/x-piano-roll\" id=\"roll-picture\">\n");
  return out;
}

}  // namespace

PageWriter::PageWriter(TextWriter& out, std::string_view title, std::int16_t whole_ticks,
                       const PieceExtent& extent, const EventPlace* places, std::string_view sound)
    : PageWriter(out, title, whole_ticks, extent, places, sound, {}) {}

// The members are set up in the order they are declared: parts_ is copied before roll_ reads it,
// and write_page_head() runs while picture_ is made, so the head is out before roll_ exists.
// Reordering the declarations would break this.
PageWriter::PageWriter(TextWriter& out, std::string_view title, std::int16_t whole_ticks,
                       const PieceExtent& extent, const EventPlace* places, std::string_view sound,
                       std::span<const RollPart> parts)
    : out_(out),
      parts_(parts.begin(), parts.end()),
      picture_(write_page_head(out, title, sound)),
      roll_(picture_, whole_ticks, extent, parts_, places) {}

bool PageWriter::finish(ByteSource& source, const PageReports* reports) {
  const bool written = finish_roll();
  write_text(source, reports);
  // finish_page() stands first so that the page is closed and flushed even when the roll failed.
  return finish_page() && written;
}

bool PageWriter::finish_roll() {
  // The roll has to be complete before the next line closes the script element that holds it.
  const bool written = roll_.finish();
  out_.write("</script>\n</div>\n<div id=\"source\">\n");
  if (parts_.empty()) return written;
  // A button a part, which shows that part's text.
  out_.write("<nav class=\"part-tabs\" aria-label=\"Parts\">\n");
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    out_.write("<button type=\"button\" class=\"part-tab p");
    out_.write_int(static_cast<std::int64_t>(i) + 1);
    out_.write("\" data-part=\"");
    out_.write_int(static_cast<std::int64_t>(i) + 1);
    // The first button starts pressed, in step with begin_part_text(), which leaves only part 0 in
    // view. Parts count from 0 here and from 1 on the page: index 0 gives class p1 and data-part
    // 1.
    out_.write(i == 0 ? "\" aria-pressed=\"true\">" : "\" aria-pressed=\"false\">");
    write_markup_text(out_, parts_[i].name);
    out_.write("</button>\n");
  }
  out_.write("</nav>\n");
  return written;
}

void PageWriter::write_part_text(std::size_t part, ByteSource& source, const PageReports* reports) {
  begin_part_text(part);
  write_text(source, reports);
  end_part_text();
}

// Leaves the part's block open: what is written until end_part_text() lands inside it.
void PageWriter::begin_part_text(std::size_t part) {
  out_.write("<div class=\"part-text\" data-part=\"");
  out_.write_int(static_cast<std::int64_t>(part) + 1);
  out_.write(part == 0 ? "\">\n" : "\" hidden>\n");
}

void PageWriter::end_part_text() {
  out_.write("</div>\n");
}

void PageWriter::write_turns(std::span<const PageTurn> turns) {
  // The section playing and its pass, filled in by the script as it plays.
  out_.write("<div class=\"pass\" aria-live=\"polite\"></div>\n<ol class=\"turns\" hidden>\n");
  for (const PageTurn& turn : turns) {
    out_.write("<li data-tick=\"");
    // A turn that sounds nothing keeps its -1 here, so a reader of the list must not take it for a
    // time.
    out_.write_int(turn.tick);
    out_.write("\" data-text=\"");
    // The same number, from 1, that write_form_text() puts on the text's block: text 0 is
    // data-text 1 in both.
    out_.write_int(static_cast<std::int64_t>(turn.text) + 1);
    out_.write("\" data-pass=\"");
    out_.write_int(turn.pass);
    out_.write("\" data-times=\"");
    out_.write_int(turn.times);
    out_.write("\">");
    write_markup_text(out_, turn.section);
    out_.write("</li>\n");
  }
  out_.write("</ol>\n");
}

void PageWriter::write_form_text(std::size_t text, std::string_view heading, ByteSource& source,
                                 const PageReports* reports) {
  out_.write("<div class=\"form-text\" data-text=\"");
  out_.write_int(static_cast<std::int64_t>(text) + 1);
  out_.write("\">\n<div class=\"form-source\">");
  write_markup_text(out_, heading);
  out_.write("</div>\n");
  write_text(source, reports);
  out_.write("</div>\n");
}

void PageWriter::write_text(ByteSource& source, const PageReports* reports) {
  if (reports != nullptr) reports->write(out_);
  // A new one for each text, so that its line numbers start at 1 again.
  PageSourceText text(out_);
  std::array<char, 16384> buffer;
  for (std::size_t got; (got = source.read(buffer.data(), buffer.size())) > 0;) {
    // A character may be cut between two reads, say one byte of three at the end of the buffer;
    // text keeps the first bytes until the rest comes, so the pieces need no alignment.
    text.write(std::string_view(buffer.data(), got));
  }
  text.finish();
}

bool PageWriter::finish_page() {
  out_.write("</div>\n</main>\n<script>\n");
  out_.write(kPageScript);
  out_.write("</script>\n</body>\n</html>\n");
  out_.flush();
  // Asked after the flush, so that a failure in writing out the last bytes counts too.
  return !out_.failed();
}

}  // namespace nuvor
