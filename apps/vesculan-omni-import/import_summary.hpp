#pragma once
// The summary printed on standard output after a successful import: what was read, how the
// values became class codes, and what a cell width is on the ground.

#include <filesystem>
#include <string>

#include "classified_grid.hpp"
#include "vesculan/raster.hpp"

namespace vesculan::import {

struct ImportedFiles {
  std::filesystem::path samplePath;
  std::filesystem::path legendPath;
};

std::string formatImportSummary(const RasterDescription& raster, const RasterWindow& window,
                                const ClassifiedGrid& grid, const ImportedFiles& files);

// The "Cell size:" line's text after the label.
std::string describeCellSize(const RasterDescription& raster, const RasterWindow& window);

}  // namespace vesculan::import
