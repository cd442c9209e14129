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
  int columns = 0;
  int rows = 0;
  // columns * rows: 0 for unknown (or outside the mask), else the class.
  std::span<const uint8_t> known;
  // columns * rows: the cells to draw (inside the mask, not known).
  std::span<const uint8_t> toDraw;
  // The path's coarsest lattice takes every 2^coarsestLevel-th row and column.
  int coarsestLevel = 0;
  // columns * rows, or empty: the cells to draw first, next to the known ones.
  std::span<const uint8_t> besideKnown;
};

// The coarsest lattice level for a model whose proportion-weighted mean length is
// meanLengthInCells along the axis where it is shortest: a spacing of at most that length.
int coarsestLatticeLevel(double meanLengthInCells);

// The cells to draw within reach cells of a known cell along a row or a column; empty when
// no cell is known.
std::vector<uint8_t> cellsBesideKnown(std::span<const uint8_t> known,
                                      std::span<const uint8_t> toDraw, int columns, int rows,
                                      int reach);

// How far the drawing has come and whether it is to stop: cells drawn, added every so
// many cells, and a flag the drawing checks as often.
struct DrawingControl {
  std::atomic<int64_t> cellsDrawn{0};
  std::atomic<bool> stop{false};
};

// Draws realization `stream` of seed into out (columns * rows classes, 0 outside the
// mask). Returns false when control.stop was set before it finished.
bool drawRealization(const LagTransitionTables& tables, const RealizationGrid& grid, uint64_t seed,
                     uint64_t stream, DrawingControl& control, std::span<uint8_t> out);

}  // namespace vesculan
