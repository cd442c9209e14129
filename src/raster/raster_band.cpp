// One band of a raster through GDAL, the only code of the project that talks to GDAL: its
// description, the cells of a window with their no-data marks, and its category names.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <gdal_rat.h>
#include <ogr_spatialref.h>

#include "model/failure_report.hpp"
#include "vesculan/raster.hpp"

namespace vesculan {

struct RasterBand::OpenBand {
  GDALDatasetUniquePtr dataset;
  GDALRasterBand* band = nullptr;
};

namespace {

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// GDAL's messages go to its last-error record of this thread only, never to standard error,
// for as long as the object lives; its drivers are registered on first use.
class QuietRasterLibrary {
 public:
  QuietRasterLibrary() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    if (GDALGetDriverCount() == 0) GDALAllRegister();
  }
  ~QuietRasterLibrary() { CPLPopErrorHandler(); }
  QuietRasterLibrary(const QuietRasterLibrary&) = delete;
  QuietRasterLibrary& operator=(const QuietRasterLibrary&) = delete;
};

// The detail names the raster already, so the error carries no file name of its own.
[[noreturn]] void refuseOpening(std::string detail) {
  throw makeError(Failure::rasterUnreadable, std::move(detail));
}

// GDAL's last message on one line, without the places it may start with (the raster's name
// once or more, or its name and band, each followed by a colon) and the full stop it may end
// with: the message around it names the raster already.
std::string lastRasterLibraryMessage(const std::string& path) {
  std::string message = CPLGetLastErrorMsg();
  while (!path.empty() && message.starts_with(path)) {
    size_t placeEnd = path.size();
    if (message.compare(placeEnd, 7, ", band ") == 0) {
      placeEnd = message.find(':', placeEnd);
      if (placeEnd == std::string::npos) break;
    }
    if (message.compare(placeEnd, 1, ":") != 0) break;
    message.erase(0, placeEnd + 1);
    while (!message.empty() && message.front() == ' ') message.erase(0, 1);
  }
  while (!message.empty() && (message.back() == '.' || message.back() == '\n' ||
                              message.back() == ' ')) {
    message.pop_back();
  }
  for (char& character : message) {
    if (character == '\n' || character == '\r') character = ' ';
  }
  return message;
}

std::string bandCountText(int bandCount) {
  return std::to_string(bandCount) + (bandCount == 1 ? " band" : " bands");
}

void describeSpatialReference(const OGRSpatialReference* reference,
                              RasterDescription& description) {
  if (reference == nullptr || reference->IsEmpty()) return;
  const char* name = reference->GetName();
  description.projectionName = name != nullptr && *name != '\0' ? name : "unnamed";
  const char* authority = reference->GetAuthorityName(nullptr);
  const char* code = reference->GetAuthorityCode(nullptr);
  if (authority != nullptr && code != nullptr) {
    description.projectionAuthority = std::string(authority) + ":" + code;
  }
  const char* unitName = nullptr;
  if (reference->IsGeographic()) {
    reference->GetAngularUnits(&unitName);
    description.unitKind = CoordinateUnitKind::angular;
  } else if (reference->IsProjected() || reference->IsLocal()) {
    description.unitInMetres = reference->GetLinearUnits(&unitName);
    description.unitKind = CoordinateUnitKind::linear;
  }
  if (unitName != nullptr) description.unitName = unitName;
  char* wkt = nullptr;
  if (reference->exportToWkt(&wkt) == OGRERR_NONE && wkt != nullptr) {
    description.projectionWkt = wkt;
  }
  CPLFree(wkt);
}

bool isSixtyFourBitInteger(GDALDataType type) {
  return type == GDT_Int64 || type == GDT_UInt64;
}

}  // namespace

RasterBand::RasterBand(const std::filesystem::path& file, int bandNumber,
                       std::vector<double> noDataValues)
    : band_(std::make_unique<OpenBand>()), noDataValues_(std::move(noDataValues)) {
  const QuietRasterLibrary quiet;
  const std::string path = file.string();
  VSIStatBufL status;
  if (VSIStatExL(path.c_str(), &status, VSI_STAT_EXISTS_FLAG) != 0) {
    refuseOpening("cannot open raster " + quoted(path) + ": no such file");
  }
  CPLErrorReset();
  band_->dataset.reset(GDALDataset::FromHandle(GDALOpenEx(
      path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr,
      nullptr)));
  if (!band_->dataset) {
    const std::string reason = lastRasterLibraryMessage(path);
    if (reason.empty() || reason.find("not recognized") != std::string::npos) {
      refuseOpening("cannot read raster " + quoted(path) +
                    ": not in a raster format GDAL can read");
    }
    refuseOpening("cannot read raster " + quoted(path) + ": " + reason);
  }
  GDALDataset& dataset = *band_->dataset;
  const int bandCount = dataset.GetRasterCount();
  if (bandNumber < 1 || bandNumber > bandCount) {
    throw makeError(Failure::argumentOutOfRange,
                    "band " + std::to_string(bandNumber) + " does not exist: raster " +
                        quoted(path) + " has " + bandCountText(bandCount));
  }
  band_->band = dataset.GetRasterBand(bandNumber);
  const GDALDataType type = band_->band->GetRasterDataType();
  if (GDALDataTypeIsComplex(type)) {
    refuseOpening("band " + std::to_string(bandNumber) + " of " + quoted(path) +
                  " holds complex numbers, not class values");
  }

  description_.path = path;
  if (GDALDriver* driver = dataset.GetDriver()) description_.driverName = driver->GetDescription();
  description_.columns = dataset.GetRasterXSize();
  description_.rows = dataset.GetRasterYSize();
  description_.band = bandNumber;
  std::array<double, 6> transform{};
  if (dataset.GetGeoTransform(transform.data()) == CE_None) description_.geoTransform = transform;
  describeSpatialReference(dataset.GetSpatialRef(), description_);
}

RasterBand::~RasterBand() = default;
RasterBand::RasterBand(RasterBand&&) noexcept = default;
RasterBand& RasterBand::operator=(RasterBand&&) noexcept = default;

std::optional<CellSize> RasterBand::cellSize() const {
  if (!description_.geoTransform) return std::nullopt;
  const std::array<double, 6>& transform = *description_.geoTransform;
  return CellSize{std::hypot(transform[1], transform[4]), std::hypot(transform[2], transform[5]),
                  transform[2] != 0 || transform[4] != 0};
}

std::optional<double> RasterBand::noDataValue() const {
  const QuietRasterLibrary quiet;
  int given = 0;
  const double value = band_->band->GetNoDataValue(&given);
  if (given == 0) return std::nullopt;
  return value;
}

RasterCells RasterBand::read(const RasterWindow& window) const {
  const int64_t columnCount = description_.columns;
  const int64_t rowCount = description_.rows;
  // Compared by subtraction: offsets and sizes are each below 2^63, their sums need not be.
  const bool inside = window.column >= 0 && window.row >= 0 && window.width >= 1 &&
                      window.height >= 1 && window.column < columnCount &&
                      window.row < rowCount && window.width <= columnCount - window.column &&
                      window.height <= rowCount - window.row;
  if (!inside) {
    throw makeError(Failure::argumentOutOfRange,
                    "the window " + std::to_string(window.column) + "," +
                        std::to_string(window.row) + "," + std::to_string(window.width) + "," +
                        std::to_string(window.height) + " does not lie inside the raster of " +
                        std::to_string(columnCount) + " x " + std::to_string(rowCount) +
                        " cells");
  }
  const QuietRasterLibrary quiet;
  GDALRasterBand& band = *band_->band;
  RasterCells cells;
  cells.window = window;
  const size_t cellCount = static_cast<size_t>(window.width * window.height);
  cells.values.resize(cellCount);
  cells.hasData.assign(cellCount, 1);

  const auto readFailure = [&](const char* what) {
    const std::string reason = lastRasterLibraryMessage(description_.path);
    return makeError(Failure::rasterUnreadable,
                     "cannot read the " + std::string(what) + " of band " +
                         std::to_string(description_.band) + " of " + quoted(description_.path) +
                         (reason.empty() ? "" : ": " + reason));
  };

  CPLErrorReset();
  if (band.RasterIO(GF_Read, static_cast<int>(window.column), static_cast<int>(window.row),
                    static_cast<int>(window.width), static_cast<int>(window.height),
                    cells.values.data(), static_cast<int>(window.width),
                    static_cast<int>(window.height), GDT_Float64, 0, 0, nullptr) != CE_None) {
    throw readFailure("cells");
  }

  // The mask covers the no-data value, per-dataset masks and alpha bands alike.
  if ((band.GetMaskFlags() & GMF_ALL_VALID) == 0) {
    GDALRasterBand* mask = band.GetMaskBand();
    CPLErrorReset();
    if (mask == nullptr ||
        mask->RasterIO(GF_Read, static_cast<int>(window.column), static_cast<int>(window.row),
                       static_cast<int>(window.width), static_cast<int>(window.height),
                       cells.hasData.data(), static_cast<int>(window.width),
                       static_cast<int>(window.height), GDT_Byte, 0, 0, nullptr) != CE_None) {
      throw readFailure("mask");
    }
  }

  // The no-data value compared exactly as well: the mask of a floating-point band allows a
  // tolerance, and the value read must never reach the class mapping as data. A 64-bit
  // integer band is left to its mask, whose comparison is exact where doubles are not.
  int noDataGiven = 0;
  const double noData = band.GetNoDataValue(&noDataGiven);
  if (noDataGiven != 0 && !isSixtyFourBitInteger(band.GetRasterDataType())) {
    const bool noDataIsNotANumber = std::isnan(noData);
    for (size_t index = 0; index < cellCount; ++index) {
      const double value = cells.values[index];
      if (value == noData || (noDataIsNotANumber && std::isnan(value))) cells.hasData[index] = 0;
    }
  }
  for (uint8_t& mark : cells.hasData) mark = mark != 0 ? 1 : 0;
  if (!noDataValues_.empty()) {
    for (size_t index = 0; index < cellCount; ++index) {
      if (cells.hasData[index] != 0 &&
          std::find(noDataValues_.begin(), noDataValues_.end(), cells.values[index]) !=
              noDataValues_.end()) {
        cells.hasData[index] = 0;
      }
    }
  }
  return cells;
}

std::string RasterBand::categoryName(double value) const {
  const QuietRasterLibrary quiet;
  GDALRasterBand& band = *band_->band;
  if (const GDALRasterAttributeTable* table = band.GetDefaultRAT()) {
    int nameColumn = table->GetColOfUsage(GFU_Name);
    for (int column = 0; nameColumn < 0 && column < table->GetColumnCount(); ++column) {
      if (table->GetTypeOfCol(column) == GFT_String) nameColumn = column;
    }
    if (nameColumn >= 0) {
      const int row = table->GetRowOfValue(value);
      if (row >= 0 && row < table->GetRowCount()) {
        return table->GetValueAsString(row, nameColumn);
      }
    }
  }
  if (char** names = band.GetCategoryNames()) {
    const int nameCount = CSLCount(names);
    if (value >= 0 && value < nameCount && value == std::floor(value)) {
      return names[static_cast<int>(value)];
    }
  }
  return {};
}

}  // namespace vesculan
