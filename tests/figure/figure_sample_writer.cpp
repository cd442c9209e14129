// Writes a figure of a hand-made model for the browser test:
//   figure_sample_writer directions FILE    transiograms with names, map units, 3 directions
//   figure_sample_writer lag-maps FILE      lag maps with gaps, north up
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "figure/figure_samples.hpp"
#include "figure/lag_map_figure.hpp"
#include "figure/svg_figure.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: figure_sample_writer directions|lag-maps FILE\n");
    return 2;
  }
  try {
    using namespace vesculan::plot;
    const std::string kind = argv[1];
    std::string svg;
    if (kind == "directions") {
      svg = renderSvgFigure(testing::makeDirectionalFigure(4, 16));
    } else if (kind == "lag-maps") {
      svg = renderLagMapFigure(testing::makeLagMaps(3, 8),
                               {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 3}});
    } else {
      std::fprintf(stderr, "figure_sample_writer: unknown kind %s\n", argv[1]);
      return 2;
    }
    std::ofstream(argv[2], std::ios::binary) << svg;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "figure_sample_writer: %s\n", error.what());
    return 1;
  }
  return 0;
}
