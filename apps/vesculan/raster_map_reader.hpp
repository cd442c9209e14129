#pragma once
// Rasters for vesculan: one band of any raster GDAL reads, its values turned into class
// codes 1..K as the import tool turns them, within the library's limits.

#include <string>

#include "command_line.hpp"
#include "loaded_map.hpp"

namespace vesculan::cli {

// Throws CliFailure.
LoadedMap readRasterMap(const std::string& path, const TransiogramsArguments& arguments);

}  // namespace vesculan::cli
