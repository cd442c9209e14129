/*
 * Carries one simulation from parsed arguments to a finished set of output files. The model is
 * read first, because a 3-D grid goes off with it to a run of its own. A 2-D run then settles the
 * grid and mask, the conditioning and the cell sizes, and draws the realizations in one call.
 * Rasters, figure and summary are made from that draw in a staging area and put in place together,
 * and the report follows. Cells are numbered row by row, so codes, mask and conditioning share one
 * index.
 */
#include "simulate_command.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cli_failure.hpp"
#include "drawn_realizations.hpp"
#include "earlier_outputs.hpp"
#include "interrupt_request.hpp"
#include "layered_simulation_run.hpp"
#include "loaded_map.hpp"
#include "output_staging.hpp"
#include "point_table_reader.hpp"
#include "simulation_run_facts.hpp"
#include "sample_map_reader.hpp"
#include "simulation_figure.hpp"
#include "simulation_report.hpp"
#include "simulation_summary.hpp"
#include "standard_output.hpp"
#include "vesculan/error.hpp"
#include "vesculan/grid.hpp"
#include "vesculan/simulation.hpp"
#include "vesculan/spatial_markov_model.hpp"
#ifdef VESCULAN_READS_RASTERS
#include "vesculan/raster.hpp"
#endif

namespace vesculan::cli {
namespace {

// The writing code picks names by position, files[0] to files[4], so a change of order here
// changes which name gets which content.
const std::vector<std::string> kSimulationOutputs = {"realizations.tif", "frequencies.tif",
                                                     "most-frequent.tif", "realizations.svg",
                                                     "summary.json"};

// A map's cells as the simulation takes them: codes with 0 for no data, and where it lies.
struct MapCells {
  int columns = 0;
  int rows = 0;
  std::vector<int32_t> codes;  // 0 for no data
  // Both sizes stay empty for a sample file, for a raster that reports none and for a shape
  // without --cell-size. That stops the run only when the model's rates are per map unit.
  std::optional<double> cellWidth;
  std::optional<double> cellHeight;
  std::string source;  // "sample" or "raster"
#ifdef VESCULAN_READS_RASTERS
  RasterGeoreference georeference;
#endif
};

// A path that does not look like a sample file is opened as a raster. Both branches give 0 for no
// data, and neither knows the model, so the caller compares the codes with its class count. role
// serves only to word the raster branch's failures.
MapCells readMapCells(const std::string& path, const char* role) {
  MapCells map;
  if (looksLikeSampleFile(path)) {
    const LoadedMap loaded = readSampleMap(path, std::nullopt);
    map.columns = loaded.grid.columns();
    map.rows = loaded.grid.rows();
    const auto cells = loaded.grid.cells();
    map.codes.resize(cells.size());
    std::transform(cells.begin(), cells.end(), map.codes.begin(),
                   [](int32_t code) { return holdsData(code) ? code : 0; });
    map.source = "sample";
    return map;
  }
#ifdef VESCULAN_READS_RASTERS
  try {
    const RasterBand band(path);
    // Tested before the casts to int below, so that a side too large is refused and not cut down
    // to a wrong number.
    if (band.columns() > kLargestGridSide || band.rows() > kLargestGridSide)
      throw CliFailure("'" + path + "' has more than " + std::to_string(kLargestGridSide) +
                       " columns or rows");
    map.source = "raster";
    map.columns = static_cast<int>(band.columns());
    map.rows = static_cast<int>(band.rows());
    const RasterCells cells = band.read(band.wholeRaster());
    map.codes.assign(cells.values.size(), 0);
    for (size_t i = 0; i < cells.values.size(); ++i) {
      if (!cells.hasData[i]) continue;
      const double value = cells.values[i];
      // Comparing with the floor refuses fractions such as 2.5 and also NaN, which equals nothing;
      // the bounds refuse 0, negatives and infinity. The cast below therefore gets a whole number
      // in range. In the message, i = 7 in a map of 5 columns is column 3, row 2.
      if (value != std::floor(value) || value < 1 || value > kLargestClassCount)
        throw CliFailure("the " + std::string(role) + " '" + path + "' holds the value " +
                         std::to_string(value) + " at column " +
                         std::to_string(i % map.columns + 1) + ", row " +
                         std::to_string(i / map.columns + 1) + ", which is no class code (1 to " +
                         std::to_string(kLargestClassCount) + ")");
      map.codes[i] = static_cast<int32_t>(value);
    }
    map.georeference.geoTransform = band.description().geoTransform;
    map.georeference.projectionWkt = band.description().projectionWkt;
    if (const auto size = band.cellSize()) {
      map.cellWidth = size->width;
      map.cellHeight = size->height;
    }
  } catch (const Error& error) {
    throw CliFailure("cannot read the " + std::string(role) + " '" + path + "': " + error.what());
  }
  return map;
#else
  throw CliFailure("'" + path + "' is no sample file, and this vesculan reads no rasters");
#endif
}

// Conditioning cells of a known class where the map has no data: most likely the wrong map
// or the wrong conditioning, so the run stops, naming the first such cell and the count.
// lines: the table line of each cell's point, for conditioning from a point table.
void refuseConditioningOutsideMask(std::span<const int32_t> conditioning,
                                   std::span<const int64_t> lines, std::span<const uint8_t> mask,
                                   int columns, const std::string& conditioningFile,
                                   const std::string& map) {
  int64_t outside = 0;
  size_t first = 0;
  for (size_t i = 0; i < conditioning.size() && i < mask.size(); ++i) {
    if (conditioning[i] == 0 || mask[i]) continue;
    // The count before the increment is 0 just once, so first keeps the earliest cell while the
    // loop goes on counting. Conditioning read from a map has no lines, and the size test in the
    // message then leaves the line number out.
    if (outside++ == 0) first = i;
  }
  if (outside == 0) return;
  throw CliFailure("the conditioning '" + conditioningFile + "' has " + std::to_string(outside) +
                   (outside == 1 ? " cell" : " cells") + " of a known class where the map '" +
                   map + "' has no data, the first of class " +
                   std::to_string(conditioning[first]) + " at column " +
                   std::to_string(first % columns + 1) + ", row " +
                   std::to_string(first / columns + 1) +
                   (first < lines.size() ? " (line " + std::to_string(lines[first]) + ")" : "") +
                   "; conditioning data must lie in the mapped cells");
}

}  // namespace

void runSimulateCommand(const SimulateArguments& arguments) {
  platform::installInterruptHandler();
  std::optional<SpatialMarkovModel> model;
  try {
    model.emplace(SpatialMarkovModel::readJson(arguments.model));
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot read the model: ") + error.what());
  }
  // A 3-D grid leaves here even with one layer; the code below handles a single map.
  if (arguments.layers > 0) {
    runLayeredSimulation(arguments, *model);
    return;
  }
  const int K = model->classCount();

  MapCells grid;
  std::vector<uint8_t> mask;
  if (arguments.like) {
    grid = readMapCells(*arguments.like, "map");
    // Only whether a cell holds data counts here, so the codes of the map may exceed the model's
    // classes. With --shape the mask stays empty, which stands for every cell being mapped.
    mask.resize(grid.codes.size());
    std::transform(grid.codes.begin(), grid.codes.end(), mask.begin(),
                   [](int32_t code) { return static_cast<uint8_t>(code != 0); });
  } else {
    grid.columns = arguments.columns;
    grid.rows = arguments.rows;
    grid.cellWidth = arguments.cellSize;
    grid.cellHeight = arguments.cellSize;
  }
  stopIfInterrupted();

  std::vector<int32_t> conditioning;
  std::vector<int64_t> conditioningLines;
  if (arguments.conditioning && looksLikePointTable(*arguments.conditioning)) {
    std::optional<std::array<double, 6>> geoTransform;
#ifdef VESCULAN_READS_RASTERS
    geoTransform = grid.georeference.geoTransform;
#endif
    PointConditioning points =
        readPointTable(*arguments.conditioning, grid.columns, grid.rows, K, geoTransform);
    conditioning = std::move(points.codes);
    conditioningLines = std::move(points.lines);
  } else if (arguments.conditioning) {
    MapCells known = readMapCells(*arguments.conditioning, "conditioning");
    // Cells are matched by index alone, so both sides must agree: 20 x 10 against 10 x 20 has the
    // same cell count but would put classes in the wrong places.
    if (known.columns != grid.columns || known.rows != grid.rows)
      throw CliFailure("the conditioning '" + *arguments.conditioning + "' has " +
                       std::to_string(known.columns) + " x " + std::to_string(known.rows) +
                       " cells, the grid " + std::to_string(grid.columns) + " x " +
                       std::to_string(grid.rows));
    conditioning = std::move(known.codes);
    for (size_t i = 0; i < conditioning.size(); ++i) {
      // readMapCells accepts codes up to kLargestClassCount, which a model of 4 classes does not
      // cover; a 5 is refused here, before the draw.
      if (conditioning[i] > K)
        throw CliFailure("the conditioning '" + *arguments.conditioning + "' has class " +
                         std::to_string(conditioning[i]) + " at column " +
                         std::to_string(i % grid.columns + 1) + ", row " +
                         std::to_string(i / grid.columns + 1) +
                         ", and the model's classes are 1.." + std::to_string(K));
    }
  }
  if (arguments.like && arguments.conditioning)
    refuseConditioningOutsideMask(conditioning, conditioningLines, mask, grid.columns,
                                  *arguments.conditioning, *arguments.like);

  double eastUnit = 1;
  double northUnit = 1;
  SimulationOptions options = drawingOptions(arguments);
  // With rates per cell the units stay 1 and no cell size is needed. With rates per map unit both
  // sides are required, and the draw and the summary get the same two numbers.
  if (model->unit() == RateUnit::mapUnit) {
    if (!grid.cellWidth || !grid.cellHeight)
      throw CliFailure(
          "the model's rates are per map unit, and the grid has no cell size; "
          "give --cell-size (with --shape) or a georeferenced --like raster");
    options.cellWidth = eastUnit = *grid.cellWidth;
    options.cellHeight = northUnit = *grid.cellHeight;
  }
  // Both vectors are read again after the draw, the conditioning for the summary and the mask for
  // the count of mapped cells, so they must not be moved from.
  options.conditioning = conditioning;
  options.mask = mask;

  OutputPlan plan;
  plan.names = kSimulationOutputs;
  // The earlier outputs are looked up and the staging is set up before the draw, so a failure in
  // either costs no drawing time.
  plan.earlier = earlierOutputs(arguments.output);
  plan.input = arguments.like.value_or(std::string());
  OutputStaging staging(arguments.output, plan);
  const size_t cells = static_cast<size_t>(grid.columns) * grid.rows;
  const SimulationShape shape{1, grid.rows, grid.columns};
  const DrawnRealizations drawn = drawRealizations(*model, shape, options, arguments.quiet);
  const std::vector<int32_t>& realizations = drawn.codes;
  const ClassFrequencies& frequencies = drawn.frequencies;

  const std::vector<std::string>& files = kSimulationOutputs;
#ifdef VESCULAN_READS_RASTERS
  try {
    // Each raster is written at its staged path and only then reported to the staging. The two
    // files of class codes pass 0, their code for no data; the frequencies pass none, since a
    // share of 0 is a real value.
    writeGeoTiff(staging.stagedPath(files[0]), grid.columns, grid.rows, arguments.realizations,
                 realizations, grid.georeference, 0);
    staging.addWrittenOutput(files[0]);
    writeGeoTiff(staging.stagedPath(files[1]), grid.columns, grid.rows, K, frequencies.frequencies,
                 grid.georeference);
    staging.addWrittenOutput(files[1]);
    writeGeoTiff(staging.stagedPath(files[2]), grid.columns, grid.rows, 1, frequencies.mostFrequent,
                 grid.georeference, 0);
    staging.addWrittenOutput(files[2]);
  } catch (const Error& error) {
    throw CliFailure(error.what());
  }
#else
  throw CliFailure("this vesculan writes no rasters (it was built without GDAL)");
#endif
  stopIfInterrupted();
  staging.writeOutput(
      files[3],
      simulationFigureSvg({grid.columns, grid.rows, K, arguments.realizations, realizations,
                           frequencies.frequencies, frequencies.mostFrequent}));

  // These facts feed both summary.json and the report, so the map's own fields are filled in
  // before either is made. The third unit is 1 because the shape has a single layer.
  SimulationSummaryFacts summary = summaryFacts(arguments, *model, shape, conditioning,
                                                realizations, {eastUnit, northUnit, 1}, files);
  summary.like = arguments.like;
  summary.cellWidth = grid.cellWidth;
  summary.cellHeight = grid.cellHeight;
  staging.writeOutput(files[4], formatSimulationSummary(summary));
  // The last check for an interrupt comes before the files are put in place; after it the run goes
  // on to its report.
  stopIfInterrupted();
  staging.putInPlace(files);

  SimulationFacts facts = reportFacts(arguments, *model, summary);
  facts.gridSource = grid.source;
  facts.cellSize = grid.cellWidth;
  facts.mappedCells = mask.empty() ? static_cast<int64_t>(cells)
                                   : std::count(mask.begin(), mask.end(), uint8_t{1});
  writeStandardOutput(formatSimulationReport(facts));
}

}  // namespace vesculan::cli
