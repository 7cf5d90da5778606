/*
 * Turns the command line's arguments and the DEV text into file names and settings. Names are
 * built from the first argument alone unless a second one is given, and nothing here touches a
 * file or the environment itself.
 */
#include "compile/command_line.hpp"

#include "core/arith16.hpp"

namespace nuvor {

std::string input_name(std::string_view first_argument) {
  std::string name(first_argument);
  // "song" becomes "song.NVS", while "song.txt" stays as it is.
  if (first_argument.find('.') == std::string_view::npos) name += ".NVS";
  return name;
}

std::string derived_name(std::string_view first_argument, std::string_view extension) {
  // Without a '.', find gives npos and substr keeps the whole argument; "song.v2.nvs" with ".NVD"
  // gives "song.NVD".
  std::string name(first_argument.substr(0, first_argument.find('.')));
  name += extension;
  return name;
}

std::string output_name(std::string_view first_argument, const char* second_argument) {
  if (second_argument != nullptr) return second_argument;
  return derived_name(first_argument, ".NVD");
}

bool looks_like_a_source_name(std::string_view listing_name) {
  constexpr std::string_view kExtension = ".NVS";
  if (listing_name.size() < kExtension.size()) return false;
  const std::string_view end = listing_name.substr(listing_name.size() - kExtension.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    const char c = end[i];
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != kExtension[i]) return false;
  }
  return true;
}

std::int16_t start_ticks(const char* dev_value) {
  if (dev_value == nullptr) return 192;
  const char* p = dev_value;
  // The blanks that a C library's number reading skips.
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  // The comparison also steps past the sign, so a second sign ends the number with no digits read.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Only the low 16 bits matter, so the sum may wrap as it goes.
  std::uint16_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // "70000" leaves 70000 - 65536 = 4464; "40000" comes back as -25536 once read as signed.
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
  }
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return wrap16(value);
}

bool trace_requested(std::string_view first_argument) {
  // front() on an empty view is undefined, so emptiness is tested first.
  return !first_argument.empty() && first_argument.front() == 'd';
}

}  // namespace nuvor
