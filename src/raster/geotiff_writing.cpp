// GeoTIFFs written through GDAL: the bands in one go, the georeference of the raster they
// are made like.

#include <cpl_error.h>
#include <gdal_priv.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "model/failure_report.hpp"
#include "vesculan/raster.hpp"

namespace vesculan {
namespace {

// GDAL's messages stay in its last-error record while a raster is written.
class QuietWriting {
 public:
  // The handler pushed here is popped by the destructor, so the calls must stay paired; a copy
  // would pop a handler it never pushed. Drivers are registered only when none are yet.
  QuietWriting() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    if (GDALGetDriverCount() == 0) GDALAllRegister();
  }
  ~QuietWriting() { CPLPopErrorHandler(); }
  QuietWriting(const QuietWriting&) = delete;
  QuietWriting& operator=(const QuietWriting&) = delete;
};

[[noreturn]] void refuseWriting(const std::filesystem::path& path, const std::string& what) {
  // Copied at once, since a later GDAL call may replace the record. write() clears the record
  // before it starts, so the text belongs to this raster.
  const std::string message = CPLGetLastErrorMsg();
  const bool full = message.find("No space") != std::string::npos || errno == ENOSPC;
  throw makeFailureReport(
      full ? Failure::diskFull : Failure::writeDenied, ErrorOperation::write, path.string(),
      "cannot write '" + path.string() + "': " + what + (message.empty() ? "" : ": " + message));
}

void write(const std::filesystem::path& path, int64_t columns, int64_t rows, int bands,
           const void* data, size_t size, GDALDataType type, const RasterGeoreference& where,
           std::optional<double> noData) {
  // The size counts values, not bytes, over all bands: 2 bands of 3 x 4 cells need 24. Columns and
  // rows are limited to the int range because GDAL takes them as int.
  if (columns < 1 || rows < 1 || bands < 1 || columns > INT32_MAX || rows > INT32_MAX ||
      size != static_cast<size_t>(columns) * rows * bands)
    throw makeError(Failure::argumentOutOfRange, "a GeoTIFF of " + std::to_string(bands) +
                                                     " bands of " + std::to_string(columns) +
                                                     " x " + std::to_string(rows) + " cells and " +
                                                     std::to_string(size) + " values");
  // Must come before the driver lookup, as it registers the drivers.
  const QuietWriting quiet;
  // A failure left from earlier work would otherwise make the final check refuse a good file.
  CPLErrorReset();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (!driver) refuseWriting(path, "the GeoTIFF driver is missing");
  char** options = nullptr;
  options = CSLSetNameValue(options, "COMPRESS", "DEFLATE");
  // Compression hides the final size in advance, so GDAL chooses BigTIFF when the file might
  // outgrow the classic format.
  options = CSLSetNameValue(options, "BIGTIFF", "IF_SAFER");
  options = CSLSetNameValue(options, "INTERLEAVE", "BAND");
  GDALDataset* dataset = driver->Create(path.c_str(), static_cast<int>(columns),
                                        static_cast<int>(rows), bands, type, options);
  // Freed before the test below, so a refusal does not leak the list.
  CSLDestroy(options);
  if (!dataset) refuseWriting(path, "it cannot be created");
  // Failures are noted rather than thrown while the dataset is open, because it is a raw pointer
  // that must still reach GDALClose.
  bool failed = false;
  if (where.geoTransform) {
    std::array<double, 6> transform = *where.geoTransform;
    failed |= dataset->SetGeoTransform(transform.data()) != CE_None;
  }
  if (!where.projectionWkt.empty())
    failed |= dataset->SetProjection(where.projectionWkt.c_str()) != CE_None;
  // Bands follow one another in the data. For 3 x 4 cells of 4 bytes, a band takes 48 bytes and
  // band 2 starts at byte 48.
  const size_t bandBytes = static_cast<size_t>(columns) * rows * GDALGetDataTypeSizeBytes(type);
  for (int band = 1; band <= bands && !failed; ++band) {
    GDALRasterBand* raster = dataset->GetRasterBand(band);
    if (noData) failed |= raster->SetNoDataValue(*noData) != CE_None;
    // RasterIO takes a non-const pointer for both directions; with GF_Write it only reads the
    // buffer.
    auto* bytes = static_cast<unsigned char*>(const_cast<void*>(data)) + bandBytes * (band - 1);
    failed |=
        raster->RasterIO(GF_Write, 0, 0, static_cast<int>(columns), static_cast<int>(rows), bytes,
                         static_cast<int>(columns), static_cast<int>(rows), type, 0, 0) != CE_None;
  }
  // Cached blocks may reach the disk only on flushing or closing, so a full disk can first show
  // here. That is why the error record is consulted after GDALClose.
  dataset->FlushCache();
  GDALClose(dataset);
  if (failed || CPLGetLastErrorType() >= CE_Failure) refuseWriting(path, "writing failed");
}

}  // namespace

void writeGeoTiff(const std::filesystem::path& path, int64_t columns, int64_t rows, int bands,
                  std::span<const int32_t> cells, const RasterGeoreference& georeference,
                  std::optional<int32_t> noData) {
  // A double holds every 32-bit integer exactly, so the no-data value still matches its cells.
  write(path, columns, rows, bands, cells.data(), cells.size(), GDT_Int32, georeference,
        noData ? std::optional<double>(*noData) : std::nullopt);
}

void writeGeoTiff(const std::filesystem::path& path, int64_t columns, int64_t rows, int bands,
                  std::span<const float> values, const RasterGeoreference& georeference) {
  // No no-data value is declared for float bands.
  write(path, columns, rows, bands, values.data(), values.size(), GDT_Float32, georeference,
        std::nullopt);
}

}  // namespace vesculan
