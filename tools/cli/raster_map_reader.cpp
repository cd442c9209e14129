/*
 * Rejects any path it is given with a CliFailure that quotes the path and names the converter to
 * use.
 */
#include "raster_map_reader.hpp"

#include "cli_failure.hpp"

namespace vesculan::cli {

LoadedMap readRasterMap(const std::string& path, const TransiogramsArguments&) {
  throw CliFailure("'" + path + "' is not a sample file, and this build reads no rasters; "
                   "convert it with vesculan-omni-import");
}

}  // namespace vesculan::cli
