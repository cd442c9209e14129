#pragma once
// Drawing lag maps as one SVG document: for each class pair a heatmap of the transition
// probability p_ij at every offset (dr, dc) up to a largest offset M, offset (0, 0) at the
// centre and north up (dr counts rows downward, that is southward; dc columns eastward).
// One colour scale from 0 to 1 serves every heatmap, so they can be compared; offsets
// without pairs are drawn in a neutral "no data" colour that is not on the scale.
//
// The document is sized by its viewBox with width 100%, like the transiogram figure.
// Elements carry classes and ids that say what they show: g.lag-map#lag-map-I-J holding
// rect.lag-map-frame and the cells as rect.lag-cell (runs of equal colour within a row as
// one rect), text.panel-title, g.x-tick and g.y-tick, g.colour-scale, g.no-data-key.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "figure/figure_data.hpp"

namespace vesculan::plot {

struct LagMapPanel {
  int32_t fromClass = 0;  // class codes, as in LagMapData::classes
  int32_t toClass = 0;
  // (2M + 1) x (2M + 1) values, [(dr + M) * (2M + 1) + (dc + M)]; absent where no pair of
  // cells lies at that offset.
  std::vector<std::optional<double>> probabilities;
};

struct LagMapData {
  std::string title;
  std::string subtitle;
  int32_t maxOffset = 0;             // M, in cells
  std::optional<double> cellSize;    // map units per cell, when known
  std::string unit;
  std::vector<FigureClass> classes;  // codes and names; proportions are not used
  std::vector<LagMapPanel> panels;
};

struct ClassPair {
  int32_t fromClass = 0;
  int32_t toClass = 0;
  bool operator==(const ClassPair&) const = default;
};

// pairs: the heatmaps to draw, in this order; empty draws the auto-transiograms (i, i) the
// data holds, in the order of its classes. Throws PlotError for a pair the data does not
// hold, a grid of the wrong size, or nothing to draw.
std::string renderLagMapFigure(const LagMapData& data, const std::vector<ClassPair>& pairs = {});

// The colour of a probability on the scale ("#rrggbb"), or the "no data" colour.
std::string lagMapColour(std::optional<double> probability);

}  // namespace vesculan::plot
