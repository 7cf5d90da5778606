/*
 * Merges two streams into source order: hints wait in a queue until a report of the compile at or
 * past their place, or the end of the compile, releases them. The finder sees each block before
 * the compile does.
 */
#include "compile/habit_hints.hpp"

#include <utility>

namespace nuvor {

namespace {

bool not_after(SourcePlace place, SourcePlace limit) {
  return place.line < limit.line || (place.line == limit.line && place.column <= limit.column);
}

}  // namespace

void HintsInOrder::give_up_to(SourcePlace at) {
  // Only the front is tested, so this counts on hints arriving in source order.
  while (!waiting_.empty() && not_after(waiting_.front().at, at)) {
    out_.hint(waiting_.front());
    waiting_.pop_front();
  }
}

void HintsInOrder::warning(DiagnosticId what, SourcePlace at) {
  give_up_to(at);
  last_report_ = at;
  out_.warning(what, at);
}

void HintsInOrder::syntax_error(SourcePlace at, std::string_view found,
                                std::span<const std::string_view> expected, OpenBracket open) {
  give_up_to(at);
  last_report_ = at;
  out_.syntax_error(at, found, expected, open);
}

void HintsInOrder::found(Hint&& hint) {
  waiting_.push_back(std::move(hint));
}

void HintsInOrder::finish(bool accepted) {
  if (!accepted) {
    // With the last report at 3:5, a hint at 3:5 still goes out and one at 3:6 is dropped.
    give_up_to(last_report_);
    waiting_.clear();
    return;
  }
  while (!waiting_.empty()) {
    out_.hint(waiting_.front());
    waiting_.pop_front();
  }
}

std::size_t HintingSource::read(char* buffer, std::size_t capacity) {
  const std::size_t got = inner_.read(buffer, capacity);
  if (got == 0) {
    finder_.finish();
  } else {
    finder_.feed(buffer, got);
  }
  return got;
}

}  // namespace nuvor
