#pragma once
// Hand-made figure models for the figure tests and the browser renders: what the library's
// own results will hand the renderers, with names, directions, cell sizes and gaps.

#include <cstdint>

#include "figure/figure_data.hpp"
#include "figure/lag_map_figure.hpp"

namespace vesculan::plot::testing {

// classCount classes with names (one of them too long for a label, one with markup
// characters), a cell size of 40 m, three directions ("E-W", "N-S", "NE-SW") per panel;
// the N-S series has no pairs at lag 3 and from-class 2 none at lags 5 and 6 at all.
FigureData makeDirectionalFigure(int32_t classCount, int32_t lagCount);

// classCount named classes, maps up to maxOffset each way for every pair: longer ranges
// east-west than north-south, no pairs at offset (0, 0), along the northmost row and in
// the north-east corner.
LagMapData makeLagMaps(int32_t classCount, int32_t maxOffset);

}  // namespace vesculan::plot::testing
