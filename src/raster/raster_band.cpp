// One band of a raster through GDAL, the only code of the project that talks to GDAL: its
// description, the cells of a window with their no-data marks, and its category names.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <gdal_rat.h>
#include <ogr_spatialref.h>

#include "estimate/count_failures.hpp"
#include "estimate/engine_pair_counter.hpp"
#include "model/failure_report.hpp"
#include "vesculan/raster.hpp"

namespace vesculan {

namespace {

// How a file stores its cells against the north-up, west-to-east order they are read in.
struct StoredOrder {
  bool rowsFromSouth = false;    // its first row is the southmost
  bool columnsFromEast = false;  // its first column is the eastmost
};

// A raster's bytes as a file of GDAL's in-memory file system, for as long as it lives; its
// name is unique to the object and ends in the raster's own file name, whose extension some
// formats are known by.
class InMemoryRaster {
 public:
  InMemoryRaster(std::string bytes, const std::string& name) : bytes_(std::move(bytes)) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/vsimem/vesculan-%p/", static_cast<void*>(this));
    const std::string fileName = std::filesystem::path(name).filename().string();
    path_ = folder + (fileName.empty() || fileName == "-" ? std::string("input") : fileName);
    VSIFCloseL(VSIFileFromMemBuffer(path_.c_str(), reinterpret_cast<GByte*>(bytes_.data()),
                                    static_cast<vsi_l_offset>(bytes_.size()), FALSE));
  }
  ~InMemoryRaster() { VSIUnlink(path_.c_str()); }
  InMemoryRaster(const InMemoryRaster&) = delete;
  InMemoryRaster& operator=(const InMemoryRaster&) = delete;

  const std::string& path() const noexcept { return path_; }

 private:
  std::string bytes_;
  std::string path_;
};

}  // namespace

struct RasterBand::OpenBand {
  std::unique_ptr<InMemoryRaster> memory;  // outlives the dataset that reads it
  std::string libraryPath;  // the name GDAL knows the raster by
  GDALDatasetUniquePtr dataset;
  GDALRasterBand* band = nullptr;
  StoredOrder order;

  ~OpenBand();
};

namespace {

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// GDAL's messages are collected here, never printed, for as long as the object lives: its
// handler is pushed for this thread and this call only, and popped again, so that nothing of
// it stays behind. GDAL's drivers are registered on first use.
class QuietRasterLibrary {
 public:
  QuietRasterLibrary() {
    CPLPushErrorHandlerEx(&QuietRasterLibrary::collect, this);
    if (GDALGetDriverCount() == 0) GDALAllRegister();
  }
  ~QuietRasterLibrary() { CPLPopErrorHandler(); }
  QuietRasterLibrary(const QuietRasterLibrary&) = delete;
  QuietRasterLibrary& operator=(const QuietRasterLibrary&) = delete;

  // The failures GDAL reported since the last call, each once, in order; forgets them.
  std::vector<std::string> takeFailures() { return std::exchange(failures_, {}); }

 private:
  static void CPL_STDCALL collect(CPLErr level, CPLErrorNum, const char* message) {
    auto* quiet = static_cast<QuietRasterLibrary*>(CPLGetErrorHandlerUserData());
    if (quiet == nullptr || message == nullptr || (level != CE_Failure && level != CE_Fatal)) {
      return;
    }
    if (std::find(quiet->failures_.begin(), quiet->failures_.end(), message) ==
        quiet->failures_.end()) {
      quiet->failures_.emplace_back(message);
    }
  }

  std::vector<std::string> failures_;
};

// The detail names the raster already, so the error carries no file name of its own.
[[noreturn]] void refuseOpening(std::string detail) {
  throw makeError(Failure::rasterUnreadable, std::move(detail));
}

// A message of GDAL on one line, without the places it may start with (the raster's name
// once or more, or its name and band, each followed by a colon) and the full stop it may end
// with: the message around it names the raster already.
std::string cleanedMessage(std::string message, const std::string& path,
                           const std::string& shownPath) {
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
  // An in-memory raster is named as its user named it.
  if (path != shownPath) {
    for (size_t at = message.find(path); at != std::string::npos;
         at = message.find(path, at + shownPath.size())) {
      message.replace(at, path.size(), shownPath);
    }
  }
  for (char& character : message) {
    if (character == '\n' || character == '\r') character = ' ';
  }
  return message;
}

// GDAL's failures since the last call, cleaned, joined by semicolons; its last message when
// it reported none through the handler.
std::string rasterLibraryFailures(QuietRasterLibrary& quiet, const std::string& path,
                                  const std::string& shownPath) {
  std::vector<std::string> failures = quiet.takeFailures();
  if (failures.empty()) failures.emplace_back(CPLGetLastErrorMsg());
  std::string text;
  for (const std::string& failure : failures) {
    const std::string cleaned = cleanedMessage(failure, path, shownPath);
    if (cleaned.empty() || text.find(cleaned) != std::string::npos) continue;
    text += (text.empty() ? "" : "; ") + cleaned;
  }
  return text;
}

std::string windowText(const RasterWindow& window) {
  return std::to_string(window.column) + "," + std::to_string(window.row) + "," +
         std::to_string(window.width) + "," + std::to_string(window.height);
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

// The transform of the cells as they are read: north-up and west to east, whichever way the
// file stores them. Refuses rotated grids and cells that are not square.
std::array<double, 6> northUpTransform(std::array<double, 6> transform, int64_t columns,
                                       int64_t rows, const std::string& path,
                                       StoredOrder& order) {
  if (transform[2] != 0 || transform[4] != 0) {
    refuseOpening(quoted(path) +
                  " is a rotated raster; warp it north-up first (gdalwarp) and count that");
  }
  const double width = std::fabs(transform[1]);
  const double height = std::fabs(transform[5]);
  if (!(width > 0) || std::fabs(width - height) > 1e-9 * std::max(width, height)) {
    refuseOpening("the cells of " + quoted(path) + " are not square (" + std::to_string(width) +
                  " by " + std::to_string(height) +
                  "); resample it to square cells first (gdalwarp -tr) and count that");
  }
  if (transform[1] < 0) {
    transform[0] += transform[1] * static_cast<double>(columns);
    transform[1] = -transform[1];
    order.columnsFromEast = true;
  }
  if (transform[5] > 0) {
    transform[3] += transform[5] * static_cast<double>(rows);
    transform[5] = -transform[5];
    order.rowsFromSouth = true;
  }
  return transform;
}

// Reverses the rows, the cells of each row, or both, of a window read as the file stores it.
template <typename Cell>
void turnNorthUp(std::vector<Cell>& cells, int64_t width, const StoredOrder& order) {
  const auto rowLength = static_cast<size_t>(width);
  const size_t rowCount = cells.size() / rowLength;
  if (order.rowsFromSouth) {
    for (size_t top = 0, bottom = rowCount - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(cells.begin() + static_cast<ptrdiff_t>(top * rowLength),
                       cells.begin() + static_cast<ptrdiff_t>((top + 1) * rowLength),
                       cells.begin() + static_cast<ptrdiff_t>(bottom * rowLength));
    }
  }
  if (order.columnsFromEast) {
    for (size_t row = 0; row < rowCount; ++row) {
      const auto start = cells.begin() + static_cast<ptrdiff_t>(row * rowLength);
      std::reverse(start, start + static_cast<ptrdiff_t>(rowLength));
    }
  }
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
  band_->libraryPath = path;
  open(path, bandNumber);
}

RasterBand::RasterBand(std::vector<double> noDataValues)
    : band_(std::make_unique<OpenBand>()), noDataValues_(std::move(noDataValues)) {}

RasterBand RasterBand::fromBytes(std::string bytes, const std::string& name, int band,
                                 std::vector<double> noDataValues) {
  RasterBand opened(std::move(noDataValues));
  const QuietRasterLibrary quiet;
  opened.band_->memory = std::make_unique<InMemoryRaster>(std::move(bytes), name);
  opened.band_->libraryPath = opened.band_->memory->path();
  opened.open(name, band);
  return opened;
}

void RasterBand::open(const std::string& path, int bandNumber) {
  QuietRasterLibrary quiet;
  const std::string& libraryPath = band_->libraryPath;
  CPLErrorReset();
  band_->dataset.reset(GDALDataset::FromHandle(GDALOpenEx(
      libraryPath.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr,
      nullptr, nullptr)));
  if (!band_->dataset) {
    const std::string reason = rasterLibraryFailures(quiet, libraryPath, path);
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
  if (dataset.GetGeoTransform(transform.data()) == CE_None) {
    description_.geoTransform =
        northUpTransform(transform, description_.columns, description_.rows, path, band_->order);
  }
  describeSpatialReference(dataset.GetSpatialRef(), description_);
}

RasterBand::OpenBand::~OpenBand() {
  // Closing may flush and report, as much as reading does.
  const QuietRasterLibrary quiet;
  dataset.reset();
  memory.reset();
}

RasterBand::~RasterBand() = default;
RasterBand::RasterBand(RasterBand&&) noexcept = default;
RasterBand& RasterBand::operator=(RasterBand&&) noexcept = default;

std::optional<CellSize> RasterBand::cellSize() const {
  if (!description_.geoTransform) return std::nullopt;
  const std::array<double, 6>& transform = *description_.geoTransform;
  return CellSize{transform[1], -transform[5]};
}

std::optional<double> RasterBand::noDataValue() const {
  const QuietRasterLibrary quiet;
  int given = 0;
  const double value = band_->band->GetNoDataValue(&given);
  if (given == 0) return std::nullopt;
  return value;
}

RasterCells RasterBand::read(const RasterWindow& window, std::size_t memoryBudgetBytes) const {
  const int64_t columnCount = description_.columns;
  const int64_t rowCount = description_.rows;
  // Compared by subtraction: offsets and sizes are each below 2^63, their sums need not be.
  const bool inside = window.column >= 0 && window.row >= 0 && window.width >= 1 &&
                      window.height >= 1 && window.column < columnCount &&
                      window.row < rowCount && window.width <= columnCount - window.column &&
                      window.height <= rowCount - window.row;
  if (!inside) {
    throw makeError(Failure::argumentOutOfRange,
                    "the window " + windowText(window) + " does not lie inside the raster of " +
                        std::to_string(columnCount) + " x " + std::to_string(rowCount) +
                        " cells");
  }
  // The size is known from the header: a window beyond the budget is refused unread.
  const size_t cellCount = static_cast<size_t>(window.width) * static_cast<size_t>(window.height);
  const size_t budget = memoryBudgetBytes != 0 ? memoryBudgetBytes : defaultUnfoldedBudget();
  if (cellCount > budget / kRasterBytesPerCell) {
    failBeyondBudget("reading the window " + windowText(window) + " (" +
                         std::to_string(cellCount) + " cells of " +
                         std::to_string(kRasterBytesPerCell) + " bytes)",
                     cellCount * kRasterBytesPerCell, budget);
  }
  QuietRasterLibrary quiet;
  GDALRasterBand& band = *band_->band;
  RasterCells cells;
  cells.window = window;
  cells.values.resize(cellCount);
  cells.hasData.assign(cellCount, 1);

  const auto readFailure = [&](const char* what) {
    const std::string reason = rasterLibraryFailures(quiet, band_->libraryPath, description_.path);
    return makeError(Failure::rasterUnreadable,
                     "cannot read the " + std::string(what) + " of band " +
                         std::to_string(description_.band) + " of " + quoted(description_.path) +
                         (reason.empty() ? "" : ": " + reason));
  };

  // The window as the file stores it: the same cells, counted from its first row and column.
  const StoredOrder& order = band_->order;
  const auto storedColumn = static_cast<int>(
      order.columnsFromEast ? columnCount - window.column - window.width : window.column);
  const auto storedRow =
      static_cast<int>(order.rowsFromSouth ? rowCount - window.row - window.height : window.row);

  CPLErrorReset();
  (void)quiet.takeFailures();
  if (band.RasterIO(GF_Read, storedColumn, storedRow, static_cast<int>(window.width),
                    static_cast<int>(window.height), cells.values.data(),
                    static_cast<int>(window.width), static_cast<int>(window.height), GDT_Float64,
                    0, 0, nullptr) != CE_None) {
    throw readFailure("cells");
  }
  turnNorthUp(cells.values, window.width, order);

  // The mask covers the no-data value, per-dataset masks and alpha bands alike.
  if ((band.GetMaskFlags() & GMF_ALL_VALID) == 0) {
    GDALRasterBand* mask = band.GetMaskBand();
    CPLErrorReset();
    (void)quiet.takeFailures();
    if (mask == nullptr ||
        mask->RasterIO(GF_Read, storedColumn, storedRow, static_cast<int>(window.width),
                       static_cast<int>(window.height), cells.hasData.data(),
                       static_cast<int>(window.width), static_cast<int>(window.height), GDT_Byte,
                       0, 0, nullptr) != CE_None) {
      throw readFailure("mask");
    }
    turnNorthUp(cells.hasData, window.width, order);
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
    // NaN among the further values marks every NaN cell, as no comparison would.
    const bool notANumberIsNoData =
        std::any_of(noDataValues_.begin(), noDataValues_.end(),
                    [](double noData) { return std::isnan(noData); });
    for (size_t index = 0; index < cellCount; ++index) {
      const double value = cells.values[index];
      if (cells.hasData[index] != 0 &&
          ((notANumberIsNoData && std::isnan(value)) ||
           std::find(noDataValues_.begin(), noDataValues_.end(), value) != noDataValues_.end())) {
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
