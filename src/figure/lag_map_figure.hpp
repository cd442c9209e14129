#pragma once
// Drawing lag maps as one SVG document: for each class pair a heatmap of the transition
// probability p(i, j) at every offset (dr, dc) up to a largest offset M, offset (0, 0) at
// the centre and north up (dr counts rows downward, that is southward; dc columns eastward).
// One colour scale from 0 to 1 serves every heatmap, so they can be compared; offsets
// without pairs are drawn in a neutral "no data" colour that is not on the scale, but for
// the origin, which is what it is: 1 on a class's own map, 0 on another's.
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
#include "vesculan/figure.hpp"

namespace vesculan::plot {

// The model and the renderer are public (vesculan/figure.hpp).
using vesculan::ClassPair;
using vesculan::LagMapData;
using vesculan::LagMapPanel;
using vesculan::lagMapColour;
using vesculan::renderLagMapFigure;

// What the public renderLagMapFigure and lagMapColour call.
std::string drawLagMaps(const LagMapData& data, const std::vector<ClassPair>& pairs);
std::string colourOnScale(std::optional<double> probability);

}  // namespace vesculan::plot
