// Finds what users of other notations write out of habit and what it most
// likely meant: "Bb" for B flat, "mf", "% a comment", "|:", "c'", abc's
// "z4", the German H. The notation itself is fixed and parses these as it
// always has; the finder only reads the same bytes beside the compile and
// hands each finding on as a hint, with its place and a fix.
//
// It reads the source as the compile does (carriage returns dropped, the
// input ending at a Ctrl-Z, columns counted as editors count them) and
// never looks inside quoted text. It keeps a few characters of context and
// at most one comment line's worth of text, so memory stays the same
// however long the piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/diagnostic_table.hpp"
#include "core/diagnostics.hpp"
#include "io/source_place.hpp"

namespace nuvor {

class HintReceiver {
 public:
  virtual ~HintReceiver() = default;
  virtual void found(Hint&& hint) = 0;
};

class HabitFinder {
 public:
  HabitFinder(HintReceiver& out, const HintSwitches& switches) : out_(out), switches_(switches) {}

  // The next bytes of the source, as read.
  void feed(const char* bytes, std::size_t size);
  // The end of the source: what waited for one more character is decided.
  void finish();

 private:
  // A character outside quoted text, and where it stands.
  struct Seen {
    char c = ' ';
    SourcePlace at;
  };

  bool can_take_plain() const;
  std::size_t take_plain_run(const char* bytes, std::size_t size);
  void take(char c, SourcePlace at);
  void end_word(char after, SourcePlace after_at);
  void check_pair(const Seen& before, char c, SourcePlace at);
  void end_comment();
  void give(DiagnosticId id, SourcePlace at, std::uint32_t length, std::string_view subject,
            std::string fix, std::string replacement);

  HintReceiver& out_;
  const HintSwitches& switches_;
  bool ended_ = false;
  bool in_text_ = false;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 0;
  bool line_blank_ = true;
  Seen prev_;   // the character before the one being taken
  Seen prev2_;  // and the one before that
  // Whether prev_ is a '#' that opens its line.
  bool hash_opens_line_ = false;

  // The word of letters being read (only its first few letters matter).
  static constexpr std::size_t kWordKept = 4;
  char word_[kWordKept] = {};
  std::size_t word_length_ = 0;
  SourcePlace word_at_;
  // Whether every letter of the word is a note letter, A to G.
  bool word_all_notes_ = false;
  // The character before the word: "(fff" or "{pp" are notes in a group.
  char before_word_ = ' ';

  // A lone z waiting for its digits: with a comma after them it is the
  // setting Z n,m; otherwise abc's rest.
  bool z_waiting_ = false;
  SourcePlace z_at_;
  std::string z_digits_;

  // The rest of a line taken for a comment, kept for the fix when short.
  static constexpr std::size_t kCommentKept = 200;
  bool in_comment_ = false;
  std::string comment_mark_;
  SourcePlace comment_at_;
  std::uint32_t comment_length_ = 0;
  std::string comment_text_;
  bool comment_fits_ = true;
};

}  // namespace nuvor
