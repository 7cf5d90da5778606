#include "live/live_page.hpp"

#include "formats/page/page_script.hpp"

namespace nuvor {

namespace {

void append_markup_text(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// The roll's box holds a canvas as tall as the view; the text's lines are
// filled in by the script.
constexpr std::string_view kLiveStyle =
    "#roll{height:calc(100vh - 6em);min-height:12em;overflow:hidden;position:relative}\n"
    "#roll canvas{display:block;width:100%;height:100%;cursor:pointer}\n"
    // Lines out of view are neither laid out nor painted: a long text
    // costs an update only the lines that show.
    "#source .l{content-visibility:auto;contain-intrinsic-size:auto 1.35em}\n";

}  // namespace

std::string live_page(std::string_view title, std::string_view script, std::string_view sound) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  append_markup_text(page, title);
  page += "</title>\n<style>\n";
  page += kPageStyle;
  page += kLiveStyle;
  page += "</style>\n</head>\n<body>\n<header>\n<h1>";
  append_markup_text(page, title);
  page +=
      "</h1>\n"
      "<button id=\"play\" type=\"button\">Play</button>\n"
      "<button id=\"pause\" type=\"button\" disabled>Pause</button>\n"
      "<input id=\"position\" type=\"range\" min=\"0\" max=\"0\" step=\"1\" value=\"0\" "
      "aria-label=\"Position\">\n"
      "<output id=\"clock\">0:00.0</output>\n"
      "</header>\n<main data-soundfont=\"";
  append_markup_text(page, sound);
  page += "\">\n<div id=\"roll\"></div>\n<div id=\"source\"></div>\n</main>\n";
  if (!sound.empty()) page += "<script src=\"/player.js\"></script>\n";
  page += "<script>\n";
  page += script;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace nuvor
