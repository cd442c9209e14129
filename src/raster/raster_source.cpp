/*
 * Opens a raster through GDAL, settles on one band and turns windows of it into doubles with a
 * data mark per cell. The constructor makes its checks and fills the description; reading cells
 * and looking up names then work on the band it kept. GDAL's failures while opening or reading
 * become ImportFailure carrying GDAL's last message, which is why the error state is reset before
 * those calls and read straight after a failure. The formats must be registered before a raster is
 * opened.
 */
#include "raster/raster_source.hpp"

#include <cmath>
#include <string_view>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <gdal_rat.h>
#include <ogr_spatialref.h>

#include "raster/import_failure.hpp"

namespace vesculan::import {

struct RasterSource::OpenRaster {
  GDALDatasetUniquePtr dataset;
  // Owned by dataset: it must not be deleted, nor used once dataset is gone.
  GDALRasterBand* band = nullptr;
};

namespace {

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// GDAL's last message on one line, without the places it may start with (the raster's name
// once or more, or its name and band, each followed by a colon) and the full stop it may end
// with: the message around it names the raster already.
std::string lastRasterLibraryMessage(const std::string& path) {
  std::string message = CPLGetLastErrorMsg();
  // For the path a.tif, "a.tif, band 1: a.tif: bad block." loses "a.tif, band 1:" on the first
  // pass and "a.tif:" on the second. A path followed by anything else ends the loop and stays in
  // the message.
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
  // "unnamed" keeps the field from being empty, which would mean that there is no coordinate
  // system.
  description.projectionName = name != nullptr && *name != '\0' ? name : "unnamed";
  const char* authority = reference->GetAuthorityName(nullptr);
  const char* code = reference->GetAuthorityCode(nullptr);
  if (authority != nullptr && code != nullptr) {
    description.projectionAuthority = std::string(authority) + ":" + code;
  }
  const char* unitName = nullptr;
  // Only linear units set unitInMetres, as GDAL gives the factor of an angular unit in radians. A
  // system of neither sort, such as a geocentric one, keeps the kind None.
  if (reference->IsGeographic()) {
    reference->GetAngularUnits(&unitName);
    description.unitKind = CoordinateUnitKind::Angular;
  } else if (reference->IsProjected() || reference->IsLocal()) {
    description.unitInMetres = reference->GetLinearUnits(&unitName);
    description.unitKind = CoordinateUnitKind::Linear;
  }
  if (unitName != nullptr) description.unitName = unitName;
}

// Doubles hold every integer only up to 2^53: 9007199254740993 would be read as 9007199254740992
// and could match a no-data value it differs from.
bool isSixtyFourBitInteger(GDALDataType type) {
  return type == GDT_Int64 || type == GDT_UInt64;
}

}  // namespace

void prepareRasterLibrary() {
  // The quiet handler only stops the printing; GDAL still records the last message, which
  // lastRasterLibraryMessage needs.
  CPLSetErrorHandler(CPLQuietErrorHandler);
  GDALAllRegister();
}

void releaseRasterLibrary() { GDALDestroy(); }

RasterSource::RasterSource(const std::string& path, int bandNumber)
    : raster_(std::make_unique<OpenRaster>()) {
  VSIStatBufL status;
  if (VSIStatExL(path.c_str(), &status, VSI_STAT_EXISTS_FLAG) != 0) {
    throw ImportFailure("cannot open raster " + quoted(path) + ": no such file");
  }
  CPLErrorReset();
  // GDAL_OF_VERBOSE_ERROR makes GDAL record an error even when no driver takes the file; without
  // it the reason below could be empty.
  raster_->dataset.reset(GDALDataset::FromHandle(GDALOpenEx(
      path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr,
      nullptr)));
  if (!raster_->dataset) {
    const std::string reason = lastRasterLibraryMessage(path);
    if (reason.empty() || reason.find("not recognized") != std::string::npos) {
      throw ImportFailure("cannot read raster " + quoted(path) +
                          ": not in a raster format GDAL can read");
    }
    throw ImportFailure("cannot read raster " + quoted(path) + ": " + reason);
  }
  GDALDataset& dataset = *raster_->dataset;
  const int bandCount = dataset.GetRasterCount();
  // GDAL counts bands from 1, so a raster of three bands accepts 1 to 3 and 0 is refused.
  if (bandNumber < 1 || bandNumber > bandCount) {
    throw ImportFailure("band " + std::to_string(bandNumber) + " does not exist: raster " +
                        quoted(path) + " has " + bandCountText(bandCount));
  }
  raster_->band = dataset.GetRasterBand(bandNumber);
  const GDALDataType type = raster_->band->GetRasterDataType();
  // Reading complex cells as GDT_Float64 would silently drop their imaginary part.
  if (GDALDataTypeIsComplex(type)) {
    throw ImportFailure("band " + std::to_string(bandNumber) + " of " + quoted(path) +
                        " holds complex numbers, not class values");
  }

  description_.path = path;
  if (GDALDriver* driver = dataset.GetDriver()) description_.driverName = driver->GetDescription();
  description_.columnCount = dataset.GetRasterXSize();
  description_.rowCount = dataset.GetRasterYSize();
  description_.bandNumber = bandNumber;
  std::array<double, 6> transform{};
  // GDAL may fill in a default transform even when it reports failure, so the array counts only
  // after CE_None.
  if (dataset.GetGeoTransform(transform.data()) == CE_None) description_.geoTransform = transform;
  describeSpatialReference(dataset.GetSpatialRef(), description_);
}

RasterSource::~RasterSource() = default;

RasterCells RasterSource::readCells(const RasterWindow& window) const {
  GDALRasterBand& band = *raster_->band;
  RasterCells cells;
  cells.window = window;
  const size_t cellCount = static_cast<size_t>(window.width * window.height);
  cells.values.resize(cellCount);
  // Every cell starts as data; a band whose mask is all valid skips the mask read and relies on
  // this fill.
  cells.hasData.assign(cellCount, 1);

  const auto readFailure = [&](const char* what) {
    const std::string reason = lastRasterLibraryMessage(description_.path);
    return ImportFailure("cannot read the " + std::string(what) + " of band " +
                         std::to_string(description_.bandNumber) + " of " +
                         quoted(description_.path) + (reason.empty() ? "" : ": " + reason));
  };

  CPLErrorReset();
  // The buffer has the window's own width and height, so GDAL converts the values to double
  // without resampling. The two zero spacings mean tightly packed cells and rows.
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
      // NaN equals nothing, itself included, so a NaN no-data value needs its own test. Marks are
      // only cleared here, so a cell the mask hid stays hidden.
      if (value == noData || (noDataIsNotANumber && std::isnan(value))) cells.hasData[index] = 0;
    }
  }
  // Mask bytes may be anything from 0 to 255; an alpha of 128 becomes 1, so partly transparent
  // cells count as data.
  for (uint8_t& mark : cells.hasData) mark = mark != 0 ? 1 : 0;
  return cells;
}

// The attribute table is asked first; without a usable name column or a row for the value, the
// lookup falls through to the category names.
std::string RasterSource::categoryName(double value) const {
  GDALRasterBand& band = *raster_->band;
  if (const GDALRasterAttributeTable* table = band.GetDefaultRAT()) {
    int nameColumn = table->GetColOfUsage(GFU_Name);
    // When no column is marked as the name, the first text column serves.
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
    // The value itself is the index: with three names, 0 to 2 find one, while -1, 1.5, 3 and NaN
    // do not. The test also keeps the cast in range.
    if (value >= 0 && value < nameCount && value == std::floor(value)) {
      return names[static_cast<int>(value)];
    }
  }
  return {};
}

}  // namespace vesculan::import
