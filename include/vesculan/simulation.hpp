#pragma once
// Equally probable realizations of a categorical map or 3-D grid from a spatial Markov chain
// model, by sequential simulation on a Markov chain random field: the cells are visited along
// a random path, coarse lattices first, and each is drawn from the transition probabilities
// towards its nearest known cells east, west, north and south (and up and down in a 3-D
// grid), taken as conditionally independent (in a grid of several layers the drawn cells'
// factors are tempered, as what six cells tell is partly the same), each draw pulled towards
// the model's proportions. Conditioning cells keep their class; cells outside the mask stay
// no data (0).
//
// Realization k is drawn from (seed, k) alone: the realizations are the same for any thread
// count. Cells are row by row, the first row first (north), as in Grid; a 3-D grid is layer
// by layer, the top layer first, as in LayeredGrid. A 2-D grid is a grid of one layer: both
// give the same realizations.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "vesculan/spatial_markov_model.hpp"

namespace vesculan {

// The sides of a grid to draw on: layers (the top first), rows (the north first) and columns
// (the west first), each 1..kLargestGridSide.
struct SimulationShape {
  int layers = 1;
  int rows = 1;
  int columns = 1;
};

// Taking the nearest known cells as independent makes some classes too frequent and others
// too rare, most of all for rare classes of strongly anisotropic models (by up to 0.04); this
// pull halves that or better, at the cost of part of each realization's own fluctuation of
// its proportions and, where the conditioning's proportions differ from the model's, of a
// little of its hold on the cells beside the conditioning.
inline constexpr double kDefaultProportionCorrection = 1;
inline constexpr double kLargestProportionCorrection = 10;

struct SimulationOptions {
  // The cells' sides in the model's unit: the step east (between columns), the step north
  // (between rows) and the step down (between layers). A model per cell width takes 1, 1, 1.
  double cellWidth = 1;
  double cellHeight = 1;
  double layerThickness = 1;
  // One code per cell of the grid, empty for none: 1..classCount keep their class in every
  // realization, 0 and -9999 are unknown. Others are refused.
  std::span<const int32_t> conditioning;
  // One flag per cell of the grid, empty for all mapped: cells of flag 0 are no data in every
  // realization (a conditioning cell there is refused).
  std::span<const uint8_t> mask;
  // How strongly each realization's proportions are drawn back towards the model's while
  // it is drawn (a servosystem): every draw's class weights are multiplied by
  // (p_k / q_k)^proportionCorrection, q_k the class's share of the cells known or drawn so
  // far. 0 draws without it; 0..10.
  double proportionCorrection = kDefaultProportionCorrection;
  int realizations = 1;
  uint64_t seed = 0;
  int threads = 0;  // 0: every core the process may use; realizations are shared out
  // On the calling thread, at least 4 times a second while drawing; returning false cancels:
  // Error 6607.
  std::function<bool(double doneShare)> progress;
};

// realizations x layers x rows x columns class codes, 0 outside the mask. Throws Error: a
// grid side outside 1..kLargestGridSide, options out of range, a model of more classes than
// kLargestClassCount, a grid of several layers for a model of east and north rates alone
// (an isotropic model takes its one matrix along every axis), a cancelled drawing (6607).
std::vector<int32_t> simulate(const SpatialMarkovModel& model, const SimulationShape& shape,
                              const SimulationOptions& options);
// The same into out, realizations x layers x rows x columns codes (which need not be
// initialised).
void simulate(const SpatialMarkovModel& model, const SimulationShape& shape,
              const SimulationOptions& options, std::span<int32_t> out);

// A map of columns x rows cells: the grid of one layer.
std::vector<int32_t> simulate(const SpatialMarkovModel& model, int columns, int rows,
                              const SimulationOptions& options);
void simulate(const SpatialMarkovModel& model, int columns, int rows,
              const SimulationOptions& options, std::span<int32_t> out);

struct ClassFrequencies {
  std::vector<float> frequencies;     // classCount x cells: the share of realizations per class
  std::vector<int32_t> mostFrequent;  // cells: the most frequent class, ties to the lower
                                      // code; 0 where no realization has data
};

// The class frequencies of realizations (realizationCount x cellCount codes, 0 or -9999 no
// data, codes outside 1..classCount refused): over the realizations with data at each cell.
ClassFrequencies classFrequencies(std::span<const int32_t> realizations, int64_t cellCount,
                                  int classCount);

}  // namespace vesculan
