// The sources of a piece's parts, held in memory by path and read a few
// bytes at a time, so that a source may be cut anywhere between reads.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "io/byte_io.hpp"
#include "piece/piece_midi.hpp"

namespace nuvor::testing {

using Sources = std::map<std::string, std::string>;  // path -> source text

class MemorySources final : public PartSources {
 public:
  MemorySources(const Sources& sources, std::size_t piece) : sources_(sources), piece_(piece) {}
  ByteSource* open(const PiecePart& part) override {
    const auto it = sources_.find(part.path);
    if (it == sources_.end()) return nullptr;
    source_ = std::make_unique<MemorySource>(it->second, piece_);
    return source_.get();
  }
  bool close() override {
    source_.reset();
    return true;
  }

 private:
  const Sources& sources_;
  std::size_t piece_;  // bytes a read
  std::unique_ptr<MemorySource> source_;
};

}  // namespace nuvor::testing
