/*
 * Builds the hidden names of new files and second names beside a target, and reads the process
 * number back out of such a name. Both directions must agree on the layout: dot, base, kind,
 * process number, tag.
 */
#include "io/output_names.hpp"

#include <time.h>
#include <unistd.h>

#include <charconv>

namespace nuvor {

namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int kTagLetters = 6;
// Short enough for any name the folder can hold, with what is added.
constexpr std::size_t kLongestBase = 200;

bool is_tag_letter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string output_name_beside(const std::string& target, OutputNameKind kind, unsigned attempt) {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // The tag is six base-36 digits, lowest first: a value of 37 gives `110000`. Mixing in the
  // attempt gives a retry at the same clock reading another name.
  unsigned long rest = static_cast<unsigned long>(now.tv_nsec) ^ attempt * 7919ul;
  const std::size_t slash = target.rfind('/');
  const std::size_t base_at = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target.substr(0, base_at);
  name += '.';
  name.append(target, base_at, kLongestBase);
  name += kind == OutputNameKind::kNew ? ".new-" : ".old-";
  name += std::to_string(::getpid());
  name += '-';
  for (int i = 0; i < kTagLetters; ++i, rest /= 36) name += kDigits[rest % 36];
  return name;
}

pid_t output_name_owner(std::string_view entry) {
  if (!entry.starts_with('.') || entry.size() < kTagLetters + 8) return 0;
  // Taken apart from the end, since the base may hold dashes and dots itself:
  // `.a-b.mid.new-123-110000` gives 123.
  const std::string_view tag = entry.substr(entry.size() - kTagLetters);
  for (char c : tag) {
    if (!is_tag_letter(c)) return 0;
  }
  std::string_view rest = entry.substr(0, entry.size() - kTagLetters);
  if (!rest.ends_with('-')) return 0;
  rest.remove_suffix(1);
  const std::size_t dash = rest.rfind('-');
  // With fewer than five characters before the dash, the leading dot would have to double as the
  // kind's dot.
  if (dash == std::string_view::npos || dash < 5) return 0;
  const std::string_view kind = rest.substr(dash - 4, 4);
  if (kind != ".new" && kind != ".old") return 0;
  const std::string_view digits = rest.substr(dash + 1);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return 0;
  return pid;
}

}  // namespace nuvor
