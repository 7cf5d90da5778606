// The spill file gives back every byte it was handed, in order, however the
// pieces that went in and the pieces asked for fall against its buffer, and
// again after it is cleared for another use.
#include "io/spill_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvor {
namespace {

// Bytes that tell their place: a shift or a lost piece shows.
std::string numbered_bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xff);
  }
  return bytes;
}

std::string read_all(SpillFile& file, std::size_t capacity) {
  std::string out;
  std::vector<char> piece(capacity);
  EXPECT_TRUE(file.start_reading());
  while (const std::size_t n = file.read(piece.data(), piece.size())) out.append(piece.data(), n);
  return out;
}

struct Case {
  const char* name;
  std::vector<std::size_t> appends;  // the sizes handed in, in turn
  std::size_t read_capacity;
};

TEST(SpillFile, GivesBackEveryByteInOrder) {
  const std::vector<Case> cases = {
      {"records of an event spool", std::vector<std::size_t>(20000, 9), 9},
      {"records and their places", {9, 16, 9, 16, 9, 16, 9, 16}, 4096},
      {"one piece larger than the buffer", {100000}, 65536},
      {"small pieces around a large one", {3, 40000, 5, 70000, 1}, 1000},
      {"a piece that just fills what is left", {32760, 8, 32768, 1}, 17},
      {"read a byte at a time", {50, 33000, 50}, 1},
      {"nothing at all", {}, 64},
  };
  for (const Case& c : cases) {
    SpillFile file;
    std::string expected;
    unsigned seed = 0;
    for (std::size_t size : c.appends) {
      const std::string bytes = numbered_bytes(size, ++seed);
      ASSERT_TRUE(file.append(bytes.data(), bytes.size())) << c.name;
      expected += bytes;
    }
    EXPECT_EQ(file.empty(), expected.empty()) << c.name;
    const std::string back = read_all(file, c.read_capacity);
    ASSERT_EQ(back.size(), expected.size()) << c.name;
    EXPECT_TRUE(back == expected) << c.name;
    EXPECT_TRUE(file.empty()) << c.name;
    EXPECT_FALSE(file.failed()) << c.name;
  }
}

// A writer that spills an instant's bytes, reads them back and clears the
// file for the next instant gets only the next instant's bytes.
TEST(SpillFile, HoldsOnlyWhatCameAfterItWasCleared) {
  SpillFile file;
  const std::string first = numbered_bytes(50000, 1);
  ASSERT_TRUE(file.append(first.data(), first.size()));
  EXPECT_TRUE(read_all(file, 777) == first);
  file.clear();

  const std::string second = numbered_bytes(300, 2);
  ASSERT_TRUE(file.append(second.data(), second.size()));
  EXPECT_TRUE(read_all(file, 4096) == second);
  file.clear();

  // Cleared before it was read: what it held is forgotten.
  const std::string dropped = numbered_bytes(1000, 3);
  ASSERT_TRUE(file.append(dropped.data(), dropped.size()));
  file.clear();
  EXPECT_TRUE(file.empty());
  const std::string third = numbered_bytes(40000, 4);
  ASSERT_TRUE(file.append(third.data(), third.size()));
  EXPECT_TRUE(read_all(file, 333) == third);
  EXPECT_FALSE(file.failed());
}

}  // namespace
}  // namespace nuvor
