#include "formats/roll/roll_picture_names.hpp"

namespace nuvor {

namespace {

std::size_t file_name_start(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string roll_picture_path(const std::string& first, int number) {
  if (number <= 1) return first;
  // The number goes before the extension of the file name: never at a dot
  // in a folder's name, nor at the leading dot of a hidden file.
  const std::size_t dot = first.rfind('.');
  const std::size_t stem_end =
      dot != std::string::npos && dot > file_name_start(first) ? dot : first.size();
  return first.substr(0, stem_end) + "-" + std::to_string(number) + first.substr(stem_end);
}

std::string roll_picture_file_name(const std::string& first, int number) {
  const std::string path = roll_picture_path(first, number);
  return path.substr(file_name_start(path));
}

}  // namespace nuvor
