#pragma once
// The figure of the library's results as vesculan draws it: the classes --classes names,
// named where the map names them, the title after the input, fitted curves when given.

#include <optional>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "loaded_map.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan::cli {

// classes: the descriptions of every class 1..classCount; figure.classes the ones to draw
// (empty: all). Throws CliFailure for a class the result does not hold.
FigureData figureDataOfResult(const Transiograms& result,
                              const std::vector<ClassDescription>& classes,
                              const FigureOptions& figure, const std::string& title,
                              std::optional<double> cellSize,
                              const std::optional<std::string>& unit,
                              const std::vector<FigureFit>& fits = {});

// The input's file name without its folders.
std::string fileNameOf(const std::string& input);
// "Transiograms of NAME", NAME the input's file name.
std::string figureTitleFor(const std::string& input);

// The SVG document of the figure, drawn up to maxLag when given.
std::string drawTransiogramFigure(const FigureData& data, const FigureOptions& figure,
                                  std::optional<int> maxLag = {});

}  // namespace vesculan::cli
