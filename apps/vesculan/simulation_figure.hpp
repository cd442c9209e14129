#pragma once
// The figure of a simulation: the first realizations and the most frequent class in one row,
// the class frequencies below, each map drawn as runs of equal cells (coarser maps are
// sampled down to at most kFigureMapCells cells a side).

#include <cstdint>
#include <span>
#include <string>

namespace vesculan::cli {

inline constexpr int kFigureMapCells = 200;
inline constexpr int kFigureRealizations = 4;

struct SimulationFigureData {
  int columns = 0;
  int rows = 0;
  int classCount = 0;
  int realizationCount = 0;
  std::span<const int32_t> realizations;  // realizationCount x rows x columns, 0 no data
  std::span<const float> frequencies;     // classCount x rows x columns
  std::span<const int32_t> mostFrequent;  // rows x columns, 0 no data
  std::string titleNote;  // after every map's title: which layer of a 3-D grid it shows
};

std::string simulationFigureSvg(const SimulationFigureData& data);

}  // namespace vesculan::cli
