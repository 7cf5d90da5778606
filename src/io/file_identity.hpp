// Whether two names lead to one file, however each is spelled (relative,
// absolute, through links): the outputs of a compile must never replace
// the source they are made from.
#pragma once

#include <sys/stat.h>

#include <string>

namespace nuvor {

// True when `name` exists and is the file `known` describes.
inline bool names_file(const std::string& name, const struct stat& known) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 && info.st_dev == known.st_dev &&
         info.st_ino == known.st_ino;
}

}  // namespace nuvor
