#pragma once
// The transition probabilities a simulated cell takes towards its nearest known cell in
// each of the four axis directions, tabled per lag in cells: T_d(h)[k][l], the probability
// that the cell h steps away in direction d is of class l when this cell is of class k.
// A table ends where T_d(h) has come within a small tolerance of the proportions in every
// entry: farther cells tell nothing that the proportions do not.

#include <array>
#include <vector>

#include "vesculan/spatial_markov_model.hpp"

namespace vesculan {

// A step from a cell to its neighbour: columns east and rows south.
struct CellStep {
  int columns = 0;
  int rows = 0;
};

// The directions a cell looks along: east, west, north, south.
inline constexpr int kStepDirectionCount = 4;
inline constexpr CellStep kCellSteps[kStepDirectionCount] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};

class LagTransitionTables {
 public:
  // cellWidth, cellHeight: the steps east and north in the model's unit; the tables reach at
  // most largestColumnLag and largestRowLag cells, and at most 64 MB each.
  LagTransitionTables(const SpatialMarkovModel& model, double cellWidth, double cellHeight,
                      int largestColumnLag, int largestRowLag);

  int classCount() const noexcept { return classCount_; }
  // The steps the table of direction d (an index of kCellSteps) reaches.
  int reach(int d) const noexcept { return reach_[d]; }
  // The K x K table of direction d at h steps (1..reach), row by row.
  const float* table(int d, int h) const noexcept {
    return tables_[d].data() + static_cast<size_t>(h - 1) * classCount_ * classCount_;
  }
  const std::vector<float>& proportions() const noexcept { return proportions_; }

 private:
  int classCount_;
  std::array<int, kStepDirectionCount> reach_{};
  std::array<std::vector<float>, kStepDirectionCount> tables_;
  std::vector<float> proportions_;
};

}  // namespace vesculan
