#pragma once
// Rasters written by the tests themselves through GDAL, and sample files read back.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gdal.h>

namespace vesculan::import::testing {

struct RasterPlan {
  int columns = 0;
  int rows = 0;
  GDALDataType type = GDT_Int16;
  std::vector<double> values;                 // row-major, top row first
  std::optional<double> noData;
  std::vector<std::string> categoryNames;     // indexed by value
  std::vector<std::pair<int, std::string>> attributeTable;  // value, name
  bool colourTable = false;
  std::vector<uint8_t> mask;                  // row-major; 0 = masked; empty: no mask
  std::optional<std::array<double, 6>> geoTransform;
  int epsg = 0;                               // 0: no coordinate system
  int bandCount = 1;
  double bandOffset = 0;                      // added once more to each further band's values
  std::string driver = "GTiff";
};

void writeRaster(const std::filesystem::path& path, const RasterPlan& plan);

struct SampleFile {
  int columns = 0;
  int rows = 0;
  int firstClass = 0;
  int lastClass = 0;
  std::vector<int> cells;  // row-major, top row first
};

// Reads the plain layout the import writes (and the bundled examples use).
SampleFile parseSampleFile(const std::string& text);

}  // namespace vesculan::import::testing
