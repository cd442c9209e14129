#pragma once
// The transition probabilities a simulated cell takes towards its nearest known cell in
// each of the six axis directions, tabled per lag in cells: T_d(h)[k][l], the probability
// that the cell h steps away in direction d is of class l when this cell is of class k.
// A table ends where T_d(h) has come within a small tolerance of the proportions in every
// entry: farther cells tell nothing that the proportions do not. For a grid of several
// layers the entries are raised to a power below 1 (see the implementation): what six
// known cells tell is partly the same.

#include <array>
#include <vector>

#include "vesculan/spatial_markov_model.hpp"

namespace vesculan {

// A step from a cell to its neighbour: columns east, rows south and layers down.
struct CellStep {
  int columns = 0;
  int rows = 0;
  int layers = 0;
};

// The directions a cell looks along: east, west, north, south, down, up. A grid of one layer
// has no cells down or up.
inline constexpr int kStepDirectionCount = 6;
inline constexpr CellStep kCellSteps[kStepDirectionCount] = {
    {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};

// The cell sides in the model's unit and how many steps the tables need reach at most
// (the grid's side less one) along each axis.
struct TableReach {
  double cellWidth = 1;
  double cellHeight = 1;
  double layerThickness = 1;
  int columnLags = 0;
  int rowLags = 0;
  int layerLags = 0;
};

class LagTransitionTables {
 public:
  // The tables reach at most the lags of reach along their axis, and at most 64 MB each; a
  // direction of no lag is not tabled (so a model without vertical rates serves a grid of
  // one layer).
  LagTransitionTables(const SpatialMarkovModel& model, const TableReach& reach);

  int classCount() const noexcept { return classCount_; }
  // The steps the table of direction d (an index of kCellSteps) reaches.
  int reach(int d) const noexcept { return reach_[d]; }
  // The K x K table of direction d at h steps (1..reach), row by row.
  const float* table(int d, int h) const noexcept {
    return tables_[d].data() + static_cast<size_t>(h - 1) * classCount_ * classCount_;
  }
  // The same untempered, for a known cell of the conditioning (the same as table() in a map).
  const float* conditioningTable(int d, int h) const noexcept {
    const std::vector<float>& plain = untempered_[d].empty() ? tables_[d] : untempered_[d];
    return plain.data() + static_cast<size_t>(h - 1) * classCount_ * classCount_;
  }
  const std::vector<float>& proportions() const noexcept { return proportions_; }

 private:
  int classCount_;
  std::array<int, kStepDirectionCount> reach_{};
  std::array<std::vector<float>, kStepDirectionCount> tables_;
  std::array<std::vector<float>, kStepDirectionCount> untempered_;
  std::vector<float> proportions_;
};

}  // namespace vesculan
