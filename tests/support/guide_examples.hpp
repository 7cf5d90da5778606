// The examples of a guide written in Markdown: every fenced block tagged `nvs`
// is a source, the `listing` block right after it is the listing it gives, and
// an optional `console` block right after that is what it writes on standard
// output (warnings, syntax errors). Only blank lines may stand between the
// blocks of one example, so that a block can never pair with the wrong one.
//
// In a source block, "␍" (U+240D) stands for a carriage-return byte and "␚"
// (U+241A) for a Ctrl-Z byte, which a guide cannot show otherwise. The info
// string of a source block may carry `DEV=N`, the ticks per whole note.
#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/crlf.hpp"

namespace nuvor::testing {

struct GuideExample {
  int line = 0;  // line of the source block's opening fence
  std::string source;
  std::string listing;  // as the file holds it: CR LF line ends
  std::string console;  // as standard output holds it: CR LF line ends
  std::int16_t whole_ticks = 192;
};

struct GuideExamples {
  std::vector<GuideExample> examples;
  std::vector<std::string> problems;  // blocks that do not form an example
};

namespace guide_detail {

struct Block {
  int line = 0;  // line of the opening fence
  std::string tag;
  std::string attributes;
  std::vector<std::string> lines;
  bool follows_block = false;  // only blank lines since the previous block closed
  bool unclosed = false;       // the file ends inside it, hiding whatever follows
};

// A fence may be indented (a block inside a list item); its content then
// loses the same indentation, as Markdown renders it.
inline std::size_t fence_indent(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos || line.compare(start, 3, "```") != 0) return std::string::npos;
  return start;
}

inline std::vector<Block> fenced_blocks(std::string_view markdown) {
  std::vector<Block> blocks;
  std::istringstream in{std::string(markdown)};
  std::string line;
  int number = 0;
  bool inside = false;
  std::size_t indent = 0;
  bool only_blanks_since_block = false;
  while (std::getline(in, line)) {
    ++number;
    const std::size_t fence = fence_indent(line);
    if (fence != std::string::npos) {
      if (inside) {
        inside = false;
        only_blanks_since_block = true;
        continue;
      }
      Block block;
      block.line = number;
      const std::string info = line.substr(fence + 3);
      const std::size_t space = info.find(' ');
      block.tag = info.substr(0, space);
      if (space != std::string::npos) block.attributes = info.substr(space + 1);
      block.follows_block = only_blanks_since_block;
      blocks.push_back(block);
      inside = true;
      indent = fence;
      continue;
    }
    if (inside) {
      const std::size_t blanks = std::min(indent, line.find_first_not_of(' '));
      blocks.back().lines.push_back(line.substr(std::min(blanks, line.size())));
    } else if (line.find_first_not_of(" \t") != std::string::npos) {
      only_blanks_since_block = false;
    }
  }
  if (inside) blocks.back().unclosed = true;
  return blocks;
}

inline void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

inline std::string source_text(const Block& block) {
  std::string text = joined(block.lines);
  replace_all(text, "\u240D", "\r");
  replace_all(text, "\u241A", "\x1a");
  return text;
}

inline std::string where(const Block& block) {
  return "line " + std::to_string(block.line) + " (```" + block.tag + ")";
}

}  // namespace guide_detail

inline GuideExamples read_guide_examples(std::string_view markdown) {
  using namespace guide_detail;
  GuideExamples out;
  const std::vector<Block> blocks = fenced_blocks(markdown);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    if (block.unclosed) out.problems.push_back(where(block) + ": never closed");
    if (block.tag == "listing" || block.tag == "console") {
      out.problems.push_back(where(block) + ": not right after the source block it belongs to");
      continue;
    }
    if (block.tag != "nvs") continue;
    if (i + 1 >= blocks.size() || blocks[i + 1].tag != "listing" || !blocks[i + 1].follows_block) {
      out.problems.push_back(where(block) + ": no ```listing block right after it");
      continue;
    }
    GuideExample example;
    example.line = block.line;
    example.source = source_text(block);
    example.listing = crlf(joined(blocks[i + 1].lines));
    ++i;
    if (i + 1 < blocks.size() && blocks[i + 1].tag == "console" && blocks[i + 1].follows_block) {
      example.console = crlf(joined(blocks[i + 1].lines));
      ++i;
    }
    if (block.attributes.rfind("DEV=", 0) == 0) {
      example.whole_ticks = static_cast<std::int16_t>(std::stoi(block.attributes.substr(4)));
    } else if (!block.attributes.empty()) {
      out.problems.push_back(where(block) + ": unknown setting '" + block.attributes + "'");
    }
    out.examples.push_back(example);
  }
  return out;
}

}  // namespace nuvor::testing
