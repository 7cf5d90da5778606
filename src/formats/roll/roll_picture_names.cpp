/*
 * Puts a picture's number between the stem and the extension of the first picture's path, and
 * reads such a number back out of another path. Both directions share one rule for where the stem
 * ends. Everything works on the text of the paths, so no file has to exist.
 */
#include "formats/roll/roll_picture_names.hpp"

#include <filesystem>

namespace nuvor {

namespace {

std::size_t file_name_start(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The number goes before the extension of the file name: never at a dot
// in a folder's name, nor at the leading dot of a hidden file.
std::size_t picture_stem_end(const std::string& first) {
  // For "out.d/song" the last dot is at 3 and the file name starts at 6, so the number goes at the
  // end: "out.d/song-2".
  const std::size_t dot = first.rfind('.');
  return dot != std::string::npos && dot > file_name_start(first) ? dot : first.size();
}

}  // namespace

std::string roll_picture_path(const std::string& first, int number) {
  if (number <= 1) return first;
  const std::size_t stem_end = picture_stem_end(first);
  return first.substr(0, stem_end) + "-" + std::to_string(number) + first.substr(stem_end);
}

std::string roll_picture_file_name(const std::string& first, int number) {
  const std::string path = roll_picture_path(first, number);
  return path.substr(file_name_start(path));
}

int roll_picture_number(const std::string& first, const std::string& other) {
  // Normalising first lets "./song.svg" match "song-2.svg"; it is purely textual, so symbolic
  // links are not followed.
  const std::string plain = std::filesystem::path(first).lexically_normal().string();
  const std::string asked = std::filesystem::path(other).lexically_normal().string();
  const std::size_t stem_end = picture_stem_end(plain);
  const std::string stem = plain.substr(0, stem_end) + "-";
  const std::string extension = plain.substr(stem_end);
  // The strict size test leaves at least one character between stem and extension, which
  // digits.front() below relies on.
  if (asked.size() <= stem.size() + extension.size() || !asked.starts_with(stem) ||
      !asked.ends_with(extension))
    return 0;
  const std::string digits =
      asked.substr(stem.size(), asked.size() - stem.size() - extension.size());
  // Six digits fit an int, so std::stoi can't throw; "song-02.svg" gives 0 because no picture is
  // written with a leading zero.
  if (digits.size() > 6 || digits.front() == '0') return 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  const int number = std::stoi(digits);
  return number >= 2 ? number : 0;
}

}  // namespace nuvor
