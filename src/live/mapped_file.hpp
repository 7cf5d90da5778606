// A file's bytes mapped into memory, read-only, for the live server to
// serve without copying (the SoundFont: often well over 100 MB, kept in the
// system's file cache rather than in the server's own memory).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvor {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the regular file `path`; "" or why it can't.
  std::string open(const std::string& path);
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace nuvor
