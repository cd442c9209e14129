#pragma once
// The figure data of a TransiogramSet read from result files: one omnidirectional series per
// class pair, lags without pairs left without a value, the classes numbered as in the files.

#include <cstdint>
#include <vector>

#include "figure/figure_data.hpp"
#include "output/transiogram_set.hpp"

namespace vesculan::plot {

// classes: the classes to show, rising; empty shows every class. Throws PlotError for a
// class the set does not hold.
FigureData figureDataOf(const TransiogramSet& set, const std::vector<int32_t>& classes = {});

}  // namespace vesculan::plot
