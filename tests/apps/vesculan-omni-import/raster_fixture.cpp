/*
 * Writes test rasters to disk from a plan held in memory, going through GDAL, and parses the text
 * of a sample file back into its header and cells. The writer creates the dataset, places it on
 * the ground, then fills and describes one band after another. The mask shared by the bands comes
 * next, and closing the dataset comes last, because that is when buffered data reaches the disk.
 * Both functions report trouble by throwing std::runtime_error, which fails the calling test.
 */
#include "raster_fixture.hpp"

#include <sstream>
#include <stdexcept>

#include <gdal_priv.h>
#include <gdal_rat.h>
#include <ogr_spatialref.h>

namespace vesculan::import::testing {

void writeRaster(const std::filesystem::path& path, const RasterPlan& plan) {
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(plan.driver.c_str());
  if (driver == nullptr) throw std::runtime_error("no GDAL driver " + plan.driver);
  GDALDatasetUniquePtr dataset(
      driver->Create(path.c_str(), plan.columns, plan.rows, plan.bandCount, plan.type, nullptr));
  if (!dataset) throw std::runtime_error("cannot create " + path.string());
  if (plan.geoTransform) {
    std::array<double, 6> transform = *plan.geoTransform;
    dataset->SetGeoTransform(transform.data());
  }
  if (plan.epsg != 0) {
    OGRSpatialReference reference;
    reference.importFromEPSG(plan.epsg);
    dataset->SetSpatialRef(&reference);
  }
  for (int bandNumber = 1; bandNumber <= plan.bandCount; ++bandNumber) {
    GDALRasterBand* band = dataset->GetRasterBand(bandNumber);
    // A fresh copy for each band keeps the offsets from piling up: with bandOffset 1, band 3 holds
    // the planned values plus 2.
    std::vector<double> values = plan.values;
    for (double& value : values) value += plan.bandOffset * (bandNumber - 1);
    // GDAL converts the doubles to the band's own type. It reads columns x rows entries from the
    // buffer without knowing its length, so plan.values must hold that many.
    if (band->RasterIO(GF_Write, 0, 0, plan.columns, plan.rows, values.data(), plan.columns,
                       plan.rows, GDT_Float64, 0, 0, nullptr) != CE_None) {
      throw std::runtime_error("cannot write the cells of " + path.string());
    }
    if (plan.noData) band->SetNoDataValue(*plan.noData);
    if (plan.colourTable) {
      GDALColorTable colours;
      for (int entry = 0; entry < 256; ++entry) {
        // Entry 40, for example, becomes red 40, green 215 and blue 280 % 256 = 24, fully opaque.
        const GDALColorEntry colour{static_cast<short>(entry), static_cast<short>(255 - entry),
                                    static_cast<short>((entry * 7) % 256), 255};
        colours.SetColorEntry(entry, &colour);
      }
      band->SetColorTable(&colours);
    }
    if (!plan.categoryNames.empty()) {
      // GDAL expects a list of C strings ended by a null pointer. The pointers borrow the plan's
      // own strings, which outlive the call.
      std::vector<char*> names;
      for (const std::string& name : plan.categoryNames) names.push_back(const_cast<char*>(name.c_str()));
      names.push_back(nullptr);
      band->SetCategoryNames(names.data());
    }
    if (!plan.attributeTable.empty()) {
      GDALDefaultRasterAttributeTable table;
      table.CreateColumn("Value", GFT_Integer, GFU_MinMax);
      table.CreateColumn("Count", GFT_Integer, GFU_PixelCount);
      table.CreateColumn("Class_Name", GFT_String, GFU_Name);
      table.SetRowCount(static_cast<int>(plan.attributeTable.size()));
      for (size_t row = 0; row < plan.attributeTable.size(); ++row) {
        table.SetValue(static_cast<int>(row), 0, plan.attributeTable[row].first);
        table.SetValue(static_cast<int>(row), 1, 0);
        table.SetValue(static_cast<int>(row), 2, plan.attributeTable[row].second.c_str());
      }
      band->SetDefaultRAT(&table);
    }
  }
  if (!plan.mask.empty()) {
    if (dataset->CreateMaskBand(GMF_PER_DATASET) != CE_None) {
      throw std::runtime_error("cannot create the mask of " + path.string());
    }
    std::vector<uint8_t> mask = plan.mask;
    // A per-dataset mask is shared by the bands, so writing it through band 1 covers them all.
    GDALRasterBand* maskBand = dataset->GetRasterBand(1)->GetMaskBand();
    if (maskBand->RasterIO(GF_Write, 0, 0, plan.columns, plan.rows, mask.data(), plan.columns,
                           plan.rows, GDT_Byte, 0, 0, nullptr) != CE_None) {
      throw std::runtime_error("cannot write the mask of " + path.string());
    }
  }
  // Resetting the pointer returns no status, so the error state is cleared first; a failure found
  // afterwards then comes from the closing itself.
  CPLErrorReset();
  dataset.reset();  // writes the file out
  if (CPLGetLastErrorType() == CE_Failure) throw std::runtime_error("cannot write " + path.string());
}

SampleFile parseSampleFile(const std::string& text) {
  std::istringstream in(text);
  SampleFile sample;
  in >> sample.columns >> sample.rows >> sample.firstClass >> sample.lastClass;
  int code = 0;
  while (in >> code) sample.cells.push_back(code);
  // The loop stops at the first thing that is not an integer. Running out of text sets eof, while
  // a stray word such as "x" stops it earlier and is refused.
  if (!in.eof()) throw std::runtime_error("sample file holds more than integers");
  return sample;
}

}  // namespace vesculan::import::testing
