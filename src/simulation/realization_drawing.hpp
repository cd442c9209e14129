#pragma once
// One realization of the Markov chain random field, drawn on a grid of known and unknown
// cells.

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "simulation/lag_transition_tables.hpp"

namespace vesculan {

struct RealizationGrid {
  int layers = 1;
  int rows = 0;
  int columns = 0;
  // layers * rows * columns: 0 for unknown (or outside the mask), else the class.
  std::span<const uint8_t> known;
  // layers * rows * columns: the cells to draw (inside the mask, not known).
  std::span<const uint8_t> toDraw;
  // The path's coarsest lattice takes every 2^levelAcross-th row and column and every
  // 2^levelDown-th layer; the finer lattices halve the spacings until they reach 1.
  int levelAcross = 0;
  int levelDown = 0;
  // layers * rows * columns, or empty: the cells to draw first, next to the known ones.
  std::span<const uint8_t> besideKnown;
  // The strength of the pull of the realization's proportions towards the model's.
  double proportionCorrection = 0;
};

// The coarsest lattice level along axes whose proportion-weighted mean length is
// meanLengthInCells (along the axis where it is shortest): a spacing of at most that length.
int coarsestLatticeLevel(double meanLengthInCells);

// The cells to draw within reach cells of a known cell along a row, a column or a line down
// the layers; empty when no cell is known.
std::vector<uint8_t> cellsBesideKnown(std::span<const uint8_t> known,
                                      std::span<const uint8_t> toDraw, int layers, int rows,
                                      int columns, int reach);

// How far the drawing has come and whether it is to stop: cells drawn, added every so
// many cells, and a flag the drawing checks as often.
struct DrawingControl {
  std::atomic<int64_t> cellsDrawn{0};
  std::atomic<bool> stop{false};
};

// Draws realization `stream` of seed into out (one class per cell, 0 outside the mask).
// Returns false when control.stop was set before it finished.
bool drawRealization(const LagTransitionTables& tables, const RealizationGrid& grid, uint64_t seed,
                     uint64_t stream, DrawingControl& control, std::span<uint8_t> out);

}  // namespace vesculan
