/*
 * Decides whether a part's file may be read by comparing resolved paths. part_place_problem
 * resolves the part once, then tests it against the piece file's folder and each allowed folder,
 * and returns an empty string at the first match.
 */
#include "piece/part_places.hpp"

#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <memory>
#include <new>

namespace nuvor {

namespace {

// The real place of `path`, every link followed; "" when it can't be known.
std::string real_place(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free.
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  // Memory running out is not a missing file.
  if (!real && errno == ENOMEM) throw std::bad_alloc();
  return real ? std::string(real.get()) : std::string();
}

std::string folder_of(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

bool lies_within(const std::string& place, const std::string& folder) {
  // A folder that couldn't be resolved is empty here and matches nothing.
  if (folder.empty()) return false;
  if (folder == "/") return true;
  // The slash check keeps /a/bc from counting as inside /a/b.
  return place.size() > folder.size() && place.starts_with(folder) && place[folder.size()] == '/';
}

}  // namespace

std::string part_place_problem(const std::string& part_path, const std::string& piece_file,
                               const std::vector<std::string>& allowed_folders) {
  const std::string place = real_place(part_path);
  if (place.empty()) return "can't find the source " + part_path;
  if (lies_within(place, real_place(folder_of(piece_file)))) return {};
  for (const std::string& allowed : allowed_folders) {
    if (lies_within(place, real_place(allowed))) return {};
  }
  return "the source " + part_path +
         " lies outside the piece file's folder; a piece file reads only its own folder and "
         "those below it unless --parts-from DIR allows another";
}

}  // namespace nuvor
