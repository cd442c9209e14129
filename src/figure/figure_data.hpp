#pragma once
// What a transiogram figure shows, independent of where the numbers came from: the classes
// (with names where they have them) and their proportions, and for every class pair one or
// more series of transition probabilities against the lag, one series per direction. The
// renderer (svg_figure.hpp) draws this and nothing else; adapters turn result files or the
// library's own results into it. The model is public (vesculan/figure.hpp); the figure's
// internals name it here.

#include "vesculan/figure.hpp"

namespace vesculan::plot {

using vesculan::FigureClass;
using vesculan::FigureData;
using vesculan::FigureSeries;
using vesculan::SeriesPoint;

}  // namespace vesculan::plot
