#include "simulate_command.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cli_failure.hpp"
#include "counting_progress.hpp"
#include "earlier_outputs.hpp"
#include "interrupt_request.hpp"
#include "json_writer.hpp"
#include "loaded_map.hpp"
#include "output_staging.hpp"
#include "point_table_reader.hpp"
#include "sample_map_reader.hpp"
#include "simulation_figure.hpp"
#include "simulation_report.hpp"
#include "standard_output.hpp"
#include "vesculan/error.hpp"
#include "vesculan/models.hpp"
#include "vesculan/simulation.hpp"
#include "vesculan/spatial_markov_model.hpp"
#include "vesculan/transiograms.hpp"
#ifdef VESCULAN_READS_RASTERS
#include "vesculan/raster.hpp"
#endif

namespace vesculan::cli {
namespace {

const std::vector<std::string> kSimulationOutputs = {"realizations.tif", "frequencies.tif",
                                                     "most-frequent.tif", "realizations.svg",
                                                     "summary.json"};

// The largest lag of the transiograms measured on each realization.
constexpr int kLargestMeasuredLag = 64;


// A map's cells as the simulation takes them: codes with 0 for no data, and where it lies.
struct MapCells {
  int columns = 0;
  int rows = 0;
  std::vector<int32_t> codes;  // 0 for no data
  std::optional<double> cellWidth;
  std::optional<double> cellHeight;
  std::string source;  // "sample" or "raster"
#ifdef VESCULAN_READS_RASTERS
  RasterGeoreference georeference;
#endif
};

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

struct Measured {
  std::vector<double> proportions;
  std::vector<std::optional<double>> eastLengths;
  std::vector<std::optional<double>> northLengths;
};

// A realization's proportions, and its mean lengths along the axes from the Markov fits of
// its transiograms (in cells; in map units for a model per map unit).
Measured measure(std::span<const int32_t> codes, int columns, int rows, int classCount,
                 double eastUnit, double northUnit, int threads) {
  Measured measured;
  const Grid grid = Grid::fromCells(columns, rows, classCount, codes);
  if (grid.validCellCount() == 0) return measured;
  EstimateOptions options;
  options.maxLag = std::min(kLargestMeasuredLag, defaultMaxLag(grid, 1));
  options.directions = {{90, 1}, {0, 1}};
  options.threads = threads;
  const Transiograms result = estimate(grid, options);
  for (int k = 1; k <= classCount; ++k) measured.proportions.push_back(result.proportion(k));
  for (int direction = 0; direction < 2; ++direction) {
    auto& lengths = direction == 0 ? measured.eastLengths : measured.northLengths;
    const double unit = direction == 0 ? eastUnit : northUnit;
    try {
      FitOptions fit;
      fit.direction = direction;
      const MarkovChainModel chain = fitMarkovChain(result, fit);
      for (int k = 1; k <= classCount; ++k) {
        const double length = chain.meanLength(k) * unit;
        lengths.push_back(std::isfinite(length) ? std::optional<double>(length) : std::nullopt);
      }
    } catch (const Error&) {
      lengths.assign(classCount, std::nullopt);
    }
  }
  return measured;
}

void writeNumbers(JsonWriter& json, std::span<const double> values) {
  json.beginArray();
  for (const double value : values) json.value(value);
  json.endArray();
}

void writeMatrix(JsonWriter& json, std::span<const double> entries, int classCount) {
  json.beginArray();
  for (int i = 0; i < classCount; ++i)
    writeNumbers(json, entries.subspan(static_cast<size_t>(i) * classCount, classCount));
  json.endArray();
}

void writeOptionalNumbers(JsonWriter& json, const std::vector<std::optional<double>>& values) {
  json.beginArray();
  for (const auto& value : values) json.value(value);
  json.endArray();
}

// Conditioning cells of a known class where the map has no data: most likely the wrong map
// or the wrong conditioning, so the run stops, naming the first such cell and the count.
void refuseConditioningOutsideMask(std::span<const int32_t> conditioning,
                                   std::span<const uint8_t> mask, int columns,
                                   const std::string& conditioningFile, const std::string& map) {
  int64_t outside = 0;
  size_t first = 0;
  for (size_t i = 0; i < conditioning.size() && i < mask.size(); ++i) {
    if (conditioning[i] == 0 || mask[i]) continue;
    if (outside++ == 0) first = i;
  }
  if (outside == 0) return;
  throw CliFailure("the conditioning '" + conditioningFile + "' has " + std::to_string(outside) +
                   (outside == 1 ? " cell" : " cells") + " of a known class where the map '" +
                   map + "' has no data, the first of class " +
                   std::to_string(conditioning[first]) + " at column " +
                   std::to_string(first % columns + 1) + ", row " +
                   std::to_string(first / columns + 1) +
                   "; conditioning data must lie in the mapped cells");
}

// The mean over the realizations that have a value.
std::optional<double> meanOfKnown(const std::vector<std::optional<double>>& values) {
  double sum = 0;
  int count = 0;
  for (const auto& value : values)
    if (value && std::isfinite(*value)) {
      sum += *value;
      ++count;
    }
  return count > 0 ? std::optional<double>(sum / count) : std::nullopt;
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
  const int K = model->classCount();

  MapCells grid;
  std::vector<uint8_t> mask;
  if (arguments.like) {
    grid = readMapCells(*arguments.like, "map");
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
  if (arguments.conditioning && looksLikePointTable(*arguments.conditioning)) {
    std::optional<std::array<double, 6>> geoTransform;
#ifdef VESCULAN_READS_RASTERS
    geoTransform = grid.georeference.geoTransform;
#endif
    conditioning =
        readPointTable(*arguments.conditioning, grid.columns, grid.rows, K, geoTransform);
  } else if (arguments.conditioning) {
    MapCells known = readMapCells(*arguments.conditioning, "conditioning");
    if (known.columns != grid.columns || known.rows != grid.rows)
      throw CliFailure("the conditioning '" + *arguments.conditioning + "' has " +
                       std::to_string(known.columns) + " x " + std::to_string(known.rows) +
                       " cells, the grid " + std::to_string(grid.columns) + " x " +
                       std::to_string(grid.rows));
    conditioning = std::move(known.codes);
    for (size_t i = 0; i < conditioning.size(); ++i) {
      if (conditioning[i] > K)
        throw CliFailure("the conditioning '" + *arguments.conditioning + "' has class " +
                         std::to_string(conditioning[i]) + " at column " +
                         std::to_string(i % grid.columns + 1) + ", row " +
                         std::to_string(i / grid.columns + 1) +
                         ", and the model's classes are 1.." + std::to_string(K));
    }
  }
  if (arguments.like && arguments.conditioning)
    refuseConditioningOutsideMask(conditioning, mask, grid.columns, *arguments.conditioning,
                                  *arguments.like);

  double eastUnit = 1;
  double northUnit = 1;
  SimulationOptions options;
  if (model->unit() == RateUnit::mapUnit) {
    if (!grid.cellWidth || !grid.cellHeight)
      throw CliFailure(
          "the model's rates are per map unit, and the grid has no cell size; "
          "give --cell-size (with --shape) or a georeferenced --like raster");
    options.cellWidth = eastUnit = *grid.cellWidth;
    options.cellHeight = northUnit = *grid.cellHeight;
  }
  options.conditioning = conditioning;
  options.mask = mask;
  options.realizations = arguments.realizations;
  options.seed = arguments.seed;
  options.threads = arguments.threads;

  OutputPlan plan;
  plan.names = kSimulationOutputs;
  plan.earlier = earlierOutputs(arguments.output);
  plan.input = arguments.like.value_or(std::string());
  OutputStaging staging(arguments.output, plan);
  const size_t cells = static_cast<size_t>(grid.columns) * grid.rows;
  std::vector<int32_t> realizations;
  try {
    realizations.resize(cells * arguments.realizations);
    runWithProgress(arguments.quiet, [&](const ProgressCallback& progress) {
      options.progress = progress;
      simulate(*model, grid.columns, grid.rows, options, realizations);
    });
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot simulate: ") + error.what());
  }
  stopIfInterrupted();
  const ClassFrequencies frequencies =
      classFrequencies(realizations, static_cast<int64_t>(cells), K);

  const std::vector<std::string>& files = kSimulationOutputs;
#ifdef VESCULAN_READS_RASTERS
  try {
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

  JsonWriter json;
  json.beginObject();
  json.key("command").value("simulate");
  json.key("model").beginObject();
  json.key("file").value(arguments.model);
  json.key("unit").value(rateUnitName(model->unit()));
  json.key("proportions");
  writeNumbers(json, model->proportions());
  json.key("rates").beginObject();
  json.key("east");
  writeMatrix(json, model->axisRates(PrincipalAxis::east), K);
  json.key("north");
  writeMatrix(json, model->axisRates(PrincipalAxis::north), K);
  json.endObject();
  json.endObject();
  json.key("seed").value(static_cast<double>(arguments.seed));
  json.key("seed_text").value(std::to_string(arguments.seed));
  json.key("realization_count").value(arguments.realizations);
  json.key("grid").beginObject();
  json.key("columns").value(grid.columns);
  json.key("rows").value(grid.rows);
  json.key("like").value(arguments.like);
  json.key("cell_width").value(grid.cellWidth);
  json.key("cell_height").value(grid.cellHeight);
  json.key("conditioning").value(arguments.conditioning);
  json.key("conditioning_cells")
      .value(static_cast<int64_t>(std::count_if(conditioning.begin(), conditioning.end(),
                                                [](int32_t code) { return code != 0; })));
  json.endObject();
  json.key("files").beginArray();
  for (const std::string& file : files) json.value(file);
  json.endArray();
  json.key("mean_length_unit").value(model->unit() == RateUnit::mapUnit ? "map unit" : "cell");
  std::vector<double> proportionSums(K, 0.0);
  std::vector<std::vector<std::optional<double>>> eastLengths(K), northLengths(K);
  json.key("realizations").beginArray();
  for (int r = 0; r < arguments.realizations; ++r) {
    stopIfInterrupted();
    const Measured measured =
        measure(std::span<const int32_t>(realizations.data() + r * cells, cells), grid.columns,
                grid.rows, K, eastUnit, northUnit, arguments.threads);
    for (size_t k = 0; k < measured.proportions.size(); ++k) {
      proportionSums[k] += measured.proportions[k];
      eastLengths[k].push_back(measured.eastLengths[k]);
      northLengths[k].push_back(measured.northLengths[k]);
    }
    json.beginObject();
    json.key("realization").value(r + 1);
    json.key("proportions");
    writeNumbers(json, measured.proportions);
    json.key("mean_lengths").beginObject();
    json.key("east");
    writeOptionalNumbers(json, measured.eastLengths);
    json.key("north");
    writeOptionalNumbers(json, measured.northLengths);
    json.endObject();
    json.endObject();
  }
  json.endArray();
  json.endObject();
  staging.writeOutput(files[4], json.text());
  stopIfInterrupted();
  staging.putInPlace(files);

  SimulationFacts facts;
  facts.columns = grid.columns;
  facts.rows = grid.rows;
  facts.gridSource = grid.source;
  facts.cellSize = grid.cellWidth;
  facts.mappedCells = mask.empty() ? static_cast<int64_t>(cells)
                                   : std::count(mask.begin(), mask.end(), uint8_t{1});
  facts.conditioning = arguments.conditioning;
  facts.conditioningCells = std::count_if(conditioning.begin(), conditioning.end(),
                                          [](int32_t code) { return code != 0; });
  facts.realizations = arguments.realizations;
  facts.seed = arguments.seed;
  facts.folder = arguments.output;
  facts.files = files;
  facts.lengthUnit = model->unit() == RateUnit::mapUnit ? "map units" : "cells";
  for (int k = 1; k <= K; ++k) {
    SimulatedClass entry;
    entry.proportion = model->proportions()[k - 1];
    entry.drawnProportion = proportionSums[k - 1] / arguments.realizations;
    entry.eastLength = model->meanLength(PrincipalAxis::east, k);
    entry.northLength = model->meanLength(PrincipalAxis::north, k);
    entry.drawnEastLength = meanOfKnown(eastLengths[k - 1]);
    entry.drawnNorthLength = meanOfKnown(northLengths[k - 1]);
    facts.classes.push_back(entry);
  }
  writeStandardOutput(formatSimulationReport(facts));
}

}  // namespace vesculan::cli
