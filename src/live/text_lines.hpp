// The lines of a source held in memory, for the excerpts under the compile's
// reports: the same text the compile read, so the caret stands where the
// compiler counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/compiler_diagnostics.hpp"
#include "io/source_place.hpp"

namespace nuvor {

class TextLines final : public SourceLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool line(std::uint32_t line, std::string& text) override;

 private:
  std::string_view text_;
};

// Passes every report on to `to` and keeps the place of the first syntax
// error, the line a page marks.
class FirstErrorPlace final : public Diagnostics {
 public:
  explicit FirstErrorPlace(Diagnostics& to) : to_(to) {}
  void warning(DiagnosticId what, SourcePlace at) override { to_.warning(what, at); }
  void hint(const Hint& hint) override { to_.hint(hint); }
  void syntax_error(SourcePlace at, std::string_view found,
                    std::span<const std::string_view> expected, OpenBracket open) override {
    if (!first_.known()) first_ = at;
    to_.syntax_error(at, found, expected, open);
  }
  SourcePlace first() const { return first_; }

 private:
  Diagnostics& to_;
  SourcePlace first_;
};

}  // namespace nuvor
