#pragma once
// Drawing a TransiogramSet as one SVG document.
//
// The figure is a matrix of panels: row i for from-class i, column j for to-class j. Each
// panel shows p_ij against the lag centre in cell widths, from lag 0 (the identity table) to
// the last lag, as a line with a marker at every lag, and the proportion of class j as a
// dashed level line. Diagonal panels (auto-transiograms) are shaded and framed more strongly.
// Tick labels stand on the outer panels only (lags below the bottom row, probabilities left
// of the first column); class numbers label the columns on top and the rows on the left.
//
// The document is SVG 1.1: it declares its size in a viewBox (and the same width and height
// as its natural size), paints a white background, and escapes every text it holds.
// Elements carry classes and ids that say what they show: rect.panel#panel-I-J (with class
// "auto" on the diagonal), polyline.transiogram#curve-I-J, line.proportion#proportion-I-J,
// g.x-tick and g.y-tick (a tick line and its label), text.column-label and text.row-label.

#include <cstdint>
#include <string>
#include <vector>

#include "plot/transiogram_set.hpp"

namespace vesculan::plot {

// classes: the classes to draw, rising, each from 1 to set.classCount(); empty draws every
// class. Throws PlotError for a class the set does not hold.
std::string renderSvgFigure(const TransiogramSet& set, const std::vector<int32_t>& classes = {});

}  // namespace vesculan::plot
