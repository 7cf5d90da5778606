// Writes one benchmark piece: nuvor_gen_piece NOTES SEED FILE
// Prints the number of note and rest lines its listing will hold.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "piece_generator.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: nuvor_gen_piece NOTES SEED FILE\n", stderr);
    return 2;
  }
  const long notes = std::strtol(argv[1], nullptr, 10);
  const auto seed = static_cast<std::uint64_t>(std::strtoull(argv[2], nullptr, 10));
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  nuvor::bench::PieceGenerator generator(notes, seed);
  std::string line;
  long bytes = 0;
  while (generator.next_line(line)) {
    std::fwrite(line.data(), 1, line.size(), file);
    bytes += static_cast<long>(line.size());
    line.clear();
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  std::printf("%ld %ld\n", generator.notes(), bytes);
  return 0;
}
