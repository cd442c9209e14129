#pragma once
// One run of the plot tool: read the result files, draw the figure, put it in place.

#include <cstdint>
#include <string>

#include "command_line.hpp"

namespace vesculan::plot {

struct PlotSummary {
  std::string figurePath;
  int32_t classCount = 0;    // in the result files
  int32_t drawnClasses = 0;  // panels across and down
  int32_t lagCount = 0;
};

// Throws Error when the result files cannot be read or the figure cannot be written;
// the figure's place is then left as it was.
PlotSummary drawTransiogramFigure(const PlotCommand& command);

}  // namespace vesculan::plot
