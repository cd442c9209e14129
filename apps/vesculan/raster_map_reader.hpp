#pragma once
// Rasters for vesculan: one band of any raster GDAL reads, its values turned into class
// codes 1..K as the import tool turns them, within the library's limits.

#include <string>

#include "command_line.hpp"
#include "loaded_map.hpp"

namespace vesculan::cli {

// bytes: the raster's whole file when it is read already (a stream; taken over), else it is
// opened at path. Throws CliFailure.
LoadedMap readRasterMap(const std::string& path, const TransiogramsArguments& arguments,
                        std::string* bytes = nullptr);

}  // namespace vesculan::cli
