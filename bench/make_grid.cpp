// Writes a seeded synthetic sample grid file: make_grid COLUMNS ROWS CLASSES SEED [FILE].
// The header holds the grid size and the class range, then one line per row.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "synthetic_grid.hpp"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_grid COLUMNS ROWS CLASSES SEED [FILE]\n");
    return 2;
  }
  const int32_t columns = std::atoi(argv[1]);
  const int32_t rows = std::atoi(argv[2]);
  const int32_t classes = std::atoi(argv[3]);
  const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
  const std::string path = argc > 5 ? argv[5] : "sampledata.txt";
  const std::vector<int32_t> cells =
      vesculan::bench::makeSyntheticCells(columns, rows, classes, 0.05, seed);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    return 1;
  }
  std::fprintf(file, "%d %d\r\n%d %d\r\n", columns, rows, 1, classes);
  std::string line;
  for (int32_t row = 1; row <= rows; ++row) {
    line.clear();
    for (int32_t column = 1; column <= columns; ++column) {
      if (column > 1) line += ' ';
      line += std::to_string(cells[static_cast<size_t>(row - 1) * columns + (column - 1)]);
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
