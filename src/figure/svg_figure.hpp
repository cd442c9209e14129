#pragma once
// Drawing the transiograms of a FigureData as one SVG document.
//
// The figure is a matrix of panels: row i for from-class i, column j for to-class j. Each
// panel shows p(i, j) against the lag distance: per direction a light line through the lags
// with a value and a marker at each (hollow where fewer than kFewFromPairs pairs start in the
// from-class; none past kMostLagsWithMarkers lags shown), each fitted model as a solid curve
// (in its direction's colour with several directions, near-black otherwise; a panel whose
// curve leaves [0, 1] marked with a red triangle), and the proportion of class j as a dashed
// level line. A lag without pairs is a gap in its line. Diagonal panels (auto-transiograms) are shaded and framed
// more strongly. Distance tick labels stand below the bottom row; probability labels left of
// the first column (one 0-1 axis for all panels) or left of every panel (one range per
// column). Class names, or numbers where a class has no name, label the columns on top and
// the rows on the left; a legend names the curves.
//
// The document is SVG 1.1, sized by its viewBox with width 100% so that a browser fits it
// to its window. It paints a white background and escapes every text it holds. Elements
// carry classes and ids that say what they show: rect.panel#panel-I-J (with class "auto" on
// the diagonal), path.transiogram#curve-I-J-S (series S from 1; one subpath per run of lags
// with values), path.lag-markers#markers-I-J-S (and .hollow#markers-I-J-S-hollow),
// path.model-curve#model-I-J-M (model M from 1), path.leaves-unit-interval#leaves-I-J,
// line.proportion#proportion-I-J, g.x-tick and g.y-tick (a tick line and its label centred
// on it), text.column-label and text.row-label, g.legend-entry.

#include <cstdint>
#include <string>

#include "figure/figure_data.hpp"
#include "figure/figure_layout.hpp"

namespace vesculan::plot {

using FigureOptions = vesculan::TransiogramFigureOptions;

std::string renderSvgFigure(const FigureData& data, const FigureOptions& options = {});

// The figure's texts, markers and scales as renderSvgFigure draws them.
FigureLook lookOfFigure(const FigureData& data, const FigureOptions& options = {});

}  // namespace vesculan::plot
