/*
 * Turns the facts of a run into summary.json and the text for standard output. The JSON has two
 * forms, one for maps and one for points and 3-D grids, which share the class list and the closing
 * keys. placeOutputsWithSummary completes the facts with files, threads and time, stages the JSON
 * made from them, and then puts the whole set of outputs in place. The formatting functions only
 * read the facts, so these must be filled in beforehand.
 */
#include "run_summary.hpp"

#include <cstdio>

#include "cli_failure.hpp"
#include "interrupt_request.hpp"
#include "json_writer.hpp"
#include "vesculan/threads.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan::cli {
namespace {

// The format must take exactly one double. Text beyond 63 characters would be cut off, which the
// %g used here does not reach.
std::string formatReal(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void writeMeanLength(JsonWriter& json, const ClassMeanLength& length) {
  json.beginObject();
  json.key("direction").value(length.direction);
  json.key("mean_length").value(length.cells);
  json.endObject();
}

// The mean lengths and anisotropy of a class, where a Markov chain was fitted.
void writeClassLengths(JsonWriter& json, const ClassSummary& summary, int code) {
  // Rows are found by code, which counts from 1, so class 1 is row 0.
  const ClassSummaryRow& row = summary.rows[static_cast<size_t>(code - 1)];
  // Without fitted lengths the class gets none of the keys below, rather than empty objects.
  if (row.meanLengths.empty()) return;
  json.key("mean_lengths").beginObject();
  for (const ClassMeanLength& length : row.meanLengths) {
    json.key(length.direction).value(length.cells);
  }
  json.endObject();
  // The lengths are held in cells: 12.5 cells of size 30 are written as 375.
  if (summary.cellSize) {
    json.key("mean_lengths_in_units").beginObject();
    for (const ClassMeanLength& length : row.meanLengths)
      json.key(length.direction).value(length.cells * *summary.cellSize);
    json.endObject();
  }
  // Written only when both ends are known, since one of them alone gives no ratio.
  if (row.longest && row.shortest) {
    json.key("anisotropy").beginObject();
    json.key("longest");
    writeMeanLength(json, *row.longest);
    json.key("shortest");
    writeMeanLength(json, *row.shortest);
    json.endObject();
  }
}

// Expects result and map to be set and to describe the same classes, as the cells and the
// proportion are looked up in result by the code from map.
void writeClasses(JsonWriter& json, const RunFacts& facts) {
  const Transiograms& result = *facts.result;
  json.key("classes").beginArray();
  for (const ClassDescription& entry : facts.map->classes) {
    json.beginObject();
    json.key("code").value(entry.code);
    json.key("value").value(entry.value);
    json.key("name").value(entry.name);
    json.key("cells").value(result.classCells(entry.code));
    json.key("proportion").value(result.proportion(entry.code));
    if (facts.classes != nullptr) writeClassLengths(json, *facts.classes, entry.code);
    json.endObject();
  }
  json.endArray();
}

// Writes the last keys of both forms, inside the object the caller has opened and will close.
void writeRunTail(JsonWriter& json, const RunFacts& facts) {
  json.key("cell_size").value(facts.map->cellSize);
  json.key("unit").value(facts.map->unit);
  json.key("files").beginArray();
  for (const std::string& file : facts.files) json.value(file);
  json.endArray();
  json.key("seconds").value(facts.seconds);
  json.key("threads").value(facts.threads);
}

// Serves points and 3-D grids, whose sizes come from the extent; of the map only the classes, cell
// size and unit are used.
std::string formatSpatialSummaryJson(const RunFacts& facts) {
  const SpatialExtent& extent = *facts.spatial;
  const Transiograms& result = *facts.result;
  JsonWriter json;
  json.beginObject();
  json.key("input").value(facts.input);
  // A set point count tells a point table from a grid, and decides which size keys appear.
  if (extent.points) {
    json.key("points").value(*extent.points);
    json.key("dimensions").value(extent.dimensions);
    if (extent.holes) {
      json.key("holes").value(*extent.holes);
      json.key("hole_pairs").value(extent.holePairs);
    }
  } else {
    json.key("layers").value(extent.layers);
    json.key("rows").value(extent.rows);
    json.key("columns").value(extent.columns);
  }
  writeClasses(json, facts);
  json.key("valid_cells").value(result.validCells());
  // Here places stands for the points or cells read, so 1000 places with 940 valid ones give 60
  // without data.
  json.key("nodata_cells").value(extent.places - result.validCells());
  // Takes lagWidth, which may be fractional, where the summary of a map takes the width in whole
  // cells.
  json.key("width").value(result.lagWidth());
  json.key("distance_unit")
      .value(result.distanceUnit() == DistanceUnit::mapUnits ? "map units" : "cells");
  json.key("spacing");
  // The key is written in either case, with null where the spacing is not known.
  if (extent.spacing) {
    json.beginArray();
    for (const double step : *extent.spacing) json.value(step);
    json.endArray();
  } else {
    json.null();
  }
  json.key("lag_count").value(result.lagCount());
  // Lags are numbered from 1, so the lag count is also the number of the last lag.
  json.key("max_lag").value(result.lagCentreDistance(result.lagCount()));
  json.key("directions").beginArray();
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    const Direction shape = result.direction(direction);
    json.beginObject();
    json.key("label").value(tidyDirectionLabel(shape));
    json.key("azimuth").value(shape.azimuth);
    json.key("dip").value(shape.dip);
    json.key("tolerance").value(shape.tolerance);
    json.endObject();
  }
  json.endArray();
  writeRunTail(json, facts);
  json.endObject();
  return json.text();
}

}  // namespace

std::string formatSummaryJson(const RunFacts& facts) {
  // The extent is set for points and 3-D grids only, and from here on the grid of the map is used.
  if (facts.spatial != nullptr) return formatSpatialSummaryJson(facts);
  const LoadedMap& map = *facts.map;
  const Transiograms& result = *facts.result;
  const Grid& grid = map.grid;
  JsonWriter json;
  json.beginObject();
  json.key("input").value(facts.input);
  json.key("columns").value(grid.columns());
  json.key("rows").value(grid.rows());
  writeClasses(json, facts);
  json.key("valid_cells").value(result.validCells());
  // One factor is widened before the product is taken: 50000 x 50000 cells are 2500000000, more
  // than a 32-bit int holds.
  json.key("nodata_cells")
      .value(static_cast<int64_t>(grid.columns()) * grid.rows() - result.validCells());
  json.key("width").value(result.width());
  json.key("lag_count").value(result.lagCount());
  json.key("max_lag").value(result.lagCentre(result.lagCount()));
  json.key("directions").beginArray();
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    json.beginObject();
    json.key("azimuth").value(result.direction(direction).azimuth);
    json.key("tolerance").value(result.direction(direction).tolerance);
    json.endObject();
  }
  json.endArray();
  writeRunTail(json, facts);
  json.endObject();
  return json.text();
}

// Describes the grid of a map and does not look at the spatial extent. The class table is added at
// the end when there is one.
std::string formatSummaryText(const RunFacts& facts) {
  const LoadedMap& map = *facts.map;
  const Transiograms& result = *facts.result;
  const Grid& grid = map.grid;
  std::string text = "Grid:        " + std::to_string(grid.columns()) + " x " +
                     std::to_string(grid.rows()) + " cells";
  // The unit is shown only behind a cell size, as in "100 x 80 cells of 30 m".
  if (map.cellSize) {
    text += " of " + formatReal(*map.cellSize, "%g") + (map.unit ? " " + *map.unit : "");
  }
  text += " (" + map.format + ")\n";
  text += "Classes:     " + std::to_string(result.classCount()) + "\n";
  text += "Valid cells: " + std::to_string(result.validCells()) + " of " +
          std::to_string(static_cast<int64_t>(grid.columns()) * grid.rows()) + "\n";
  text += "Lags:        " + std::to_string(result.lagCount()) + " of width " +
          std::to_string(result.width()) + ", the last centred at " +
          std::to_string(result.lagCentre(result.lagCount())) + " cell widths\n";
  text += "Directions:  ";
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    const Direction sector = result.direction(direction);
    if (direction > 0) text += ", ";
    // A tolerance of 180 degrees to either side takes in every azimuth, so the azimuth itself
    // would tell nothing. Other sectors read like "90 +/- 22.5 degrees".
    text += sector.tolerance == 180 ? std::string("all (omnidirectional)")
                                    : formatReal(sector.azimuth, "%g") + " +/- " +
                                          formatReal(sector.tolerance, "%g") + " degrees";
  }
  text += "\nWritten to " + facts.folder + ":";
  for (const std::string& file : facts.files) text += " " + file;
  text += "\n";
  if (facts.classes != nullptr) {
    text += "\n";
    text += formatClassSummary(*facts.classes);
  }
  return text;
}

void placeOutputsWithSummary(OutputStaging& staging, RunFacts& facts, int threads,
                             std::chrono::steady_clock::time_point start) {
  // The list is completed before the JSON is formatted, so that summary.json names itself. It also
  // sets the order in which the outputs are put in place, which is why summary.json is appended
  // last.
  facts.files = staging.written();
  facts.files.push_back("summary.json");
  facts.threads = threads > 0 ? threads : usableCoreCount();
  // Measured before summary.json is formatted, so the time spent on writing it and placing the
  // outputs is not included.
  facts.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  staging.writeOutput("summary.json", formatSummaryJson(facts));
  // The last point at which Ctrl-C still ends the run with nothing put in place by this function.
  stopIfInterrupted();
  // From here on the outputs go in place whatever comes; summary.json last.
  staging.putInPlace(facts.files);
}

}  // namespace vesculan::cli
