// The library's own time for one estimate, the counterpart of python_binding_benchmark.py:
// reads a grid of raw native int32 codes (rows x columns, row by row), makes the Grid and
// prints the seconds of vesculan::estimate alone, of Grid::fromCells with it, and of the
// estimate outside the count (before its first progress report and after its last).
//
//   library_estimate_timing CELLS.raw COLUMNS ROWS CLASSES WIDTH

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "vesculan/vesculan.hpp"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s CELLS.raw COLUMNS ROWS CLASSES WIDTH\n", argv[0]);
    return 2;
  }
  const int columns = std::atoi(argv[2]);
  const int rows = std::atoi(argv[3]);
  const int classes = std::atoi(argv[4]);
  const int width = std::atoi(argv[5]);
  std::vector<int32_t> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  std::ifstream input(argv[1], std::ios::binary);
  input.read(reinterpret_cast<char*>(cells.data()),
             static_cast<std::streamsize>(cells.size() * sizeof(int32_t)));
  if (!input) {
    std::fprintf(stderr, "cannot read %zu cells from %s\n", cells.size(), argv[1]);
    return 1;
  }
  try {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const vesculan::Grid grid = vesculan::Grid::fromCells(columns, rows, classes, cells);
    const auto gridMade = Clock::now();
    vesculan::EstimateOptions options;
    options.width = width;
    Clock::time_point firstReport{};
    Clock::time_point lastReport{};
    options.progress = [&](double) {
      lastReport = Clock::now();
      if (firstReport == Clock::time_point{}) firstReport = lastReport;
      return true;
    };
    const vesculan::Transiograms result = vesculan::estimate(grid, options);
    const auto end = Clock::now();
    const std::chrono::duration<double> outsideSeconds =
        (firstReport - gridMade) + (end - lastReport);
    const std::chrono::duration<double> estimateSeconds = end - gridMade;
    const std::chrono::duration<double> totalSeconds = end - start;
    std::printf("estimate %.6f grid_and_estimate %.6f pairs_1_1_1 %lld outside_count %.6f\n",
                estimateSeconds.count(), totalSeconds.count(),
                static_cast<long long>(result.pairs(1, 1, 1)), outsideSeconds.count());
  } catch (const vesculan::Error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
