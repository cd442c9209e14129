// The counts of voxel models, scattered points and boreholes at the sizes the library is
// meant to take in seconds. One case per run (its peak resident set is the process's):
//
//   subsurface_benchmark voxels      128 x 256 x 256 voxels, 10 classes, spacing (0.5, 10, 10),
//                                    width 10, 30 lags, omnidirectional, vertical, horizontal
//   subsurface_benchmark points [n]  n points (10^6) uniform at 1 per unit square, 5 classes,
//                                    width 1, 10 lags, omnidirectional and 4 sectors
//   subsurface_benchmark holes       500 holes of 200 samples, within, vertical
//
// Prints the wall time of the count and the peak resident set.

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "vesculan/vesculan.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double peakResidentGiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / (1024.0 * 1024.0);
}

template <typename Count>
void timed(const char* name, Count count) {
  const Clock::time_point start = Clock::now();
  const vesculan::Transiograms result = count();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%s: %.3f s, peak resident set %.2f GiB, %lld pairs in lag 1\n", name, seconds,
              peakResidentGiB(), static_cast<long long>(result.lagPairCounts()[0]));
}

// Layers of patches: each voxel often copies the voxel above or its western neighbour.
std::vector<int32_t> patchyVoxels(int layers, int rows, int columns, int classes) {
  std::mt19937 random(2026);
  std::uniform_int_distribution<int32_t> code(1, classes);
  std::uniform_real_distribution<double> share(0, 1);
  std::vector<int32_t> cells(static_cast<size_t>(layers) * rows * columns);
  const size_t plane = static_cast<size_t>(rows) * columns;
  for (size_t at = 0; at < cells.size(); ++at) {
    const double draw = share(random);
    cells[at] = draw < 0.6 && at >= plane ? cells[at - plane]
                : draw < 0.9 && at % columns > 0 ? cells[at - 1]
                                                 : code(random);
  }
  return cells;
}

void voxels() {
  const vesculan::LayeredGrid grid =
      vesculan::LayeredGrid::adoptCells(128, 256, 256, 10, patchyVoxels(128, 256, 256, 10));
  vesculan::SpacedEstimateOptions options;
  options.width = 10;
  options.maxLag = 30;
  options.spacing = {0.5, 10, 10};
  options.directions = {vesculan::Direction{}, vesculan::verticalDirection(22.5),
                        vesculan::horizontalDirection(22.5)};
  timed("voxels 128 x 256 x 256", [&] { return vesculan::estimateSpaced(grid, options); });
}

void points(int count) {
  std::mt19937 random(7);
  const double side = std::sqrt(static_cast<double>(count));
  std::uniform_real_distribution<double> position(0, side);
  std::uniform_int_distribution<int32_t> code(1, 5);
  std::vector<double> coordinates;
  std::vector<int32_t> codes;
  for (int point = 0; point < count; ++point) {
    coordinates.push_back(position(random));
    coordinates.push_back(position(random));
    codes.push_back(code(random));
  }
  vesculan::PointEstimateOptions options;
  options.width = 1;
  options.maxLag = 10;
  options.classCount = 5;
  options.directions = {vesculan::Direction{}, {0, 22.5}, {45, 22.5}, {90, 22.5}, {135, 22.5}};
  const std::string name = std::to_string(count) + " points";
  timed(name.c_str(), [&] {
    return vesculan::estimatePoints({2, coordinates, codes, {}}, options);
  });
}

void holes() {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> position(0, 10000);
  std::uniform_int_distribution<int32_t> code(1, 4);
  std::vector<double> coordinates;
  std::vector<int32_t> codes;
  std::vector<int64_t> holeIds;
  for (int hole = 0; hole < 500; ++hole) {
    const double x = position(random);
    const double y = position(random);
    int32_t current = code(random);
    for (int sample = 0; sample < 200; ++sample) {
      if (random() % 8 == 0) current = code(random);
      coordinates.insert(coordinates.end(), {x, y, -0.5 * sample});
      codes.push_back(current);
      holeIds.push_back(hole);
    }
  }
  vesculan::PointEstimateOptions options;
  options.width = 0.5;
  options.maxLag = 40;
  options.classCount = 4;
  options.holePairs = vesculan::HolePairs::within;
  options.directions = {vesculan::verticalDirection(22.5)};
  timed("500 holes of 200 samples", [&] {
    return vesculan::estimatePoints({3, coordinates, codes, holeIds}, options);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  if (which == "voxels") {
    voxels();
  } else if (which == "points") {
    points(argc > 2 ? std::atoi(argv[2]) : 1000000);
  } else if (which == "holes") {
    holes();
  } else {
    std::fprintf(stderr, "usage: subsurface_benchmark voxels | points [n] | holes\n");
    return 2;
  }
  return 0;
}
