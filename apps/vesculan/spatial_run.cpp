/*
 * Runs the transiogram count for point tables, GSLIB grids and raster layers, from the command
 * line to the printed summary. readInput brings each source into one ReadInput, holding either a
 * voxel grid or a list of points; countInput picks the estimator by whether the grid is there.
 * mapOf and extentOf then describe the input in the form that the figure, fit and summary code
 * takes. The outputs are planned before the input is read and put in place at the end, together
 * with the summary.
 */
#include "spatial_run.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli_failure.hpp"
#include "counting_progress.hpp"
#include "earlier_outputs.hpp"
#include "figure_output.hpp"
#include "interrupt_request.hpp"
#include "loaded_map.hpp"
#include "model_fit_output.hpp"
#include "output_staging.hpp"
#include "point_table.hpp"
#include "result_outputs.hpp"
#include "run_summary.hpp"
#include "standard_output.hpp"
#include "vesculan/class_summary.hpp"
#include "vesculan/error.hpp"
#include "vesculan/layered_grid.hpp"
#include "vesculan/points.hpp"
#ifdef VESCULAN_READS_RASTERS
#include "vesculan/raster.hpp"
#endif
#include "vesculan/threads.hpp"

namespace vesculan::cli {
namespace {

// Empty parts are kept, so the callers can refuse them: "90,,0" gives "90", "" and "0", and an
// empty text gives one empty part.
std::vector<std::string> commaParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// The number must fill the whole text: "45x", " 45" and "+45" give nothing. from_chars also reads
// "inf" and "nan", which the isfinite test turns away.
std::optional<double> realOf(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Any bad entry empties the list and ends the loop, so a single count check reports both bad
// entries and a wrong number of them. For "2,0,5" with three numbers wanted, the 0 clears the 2
// and the count of 0 fails. This works only while fewest is at least 1.
std::vector<double> positiveNumbers(const std::string& option, const std::string& text,
                                    size_t fewest, size_t most) {
  std::vector<double> numbers;
  for (const std::string& part : commaParts(text)) {
    const std::optional<double> value = realOf(part);
    if (!value || *value <= 0) numbers.clear();
    if (!value || *value <= 0) break;
    numbers.push_back(*value);
  }
  if (numbers.size() < fewest || numbers.size() > most) {
    throw UsageFailure(option + " needs " + std::to_string(fewest) +
                       (most > fewest ? " or " + std::to_string(most) : "") +
                       " numbers above 0 separated by commas, not '" + text +
                       "'; see 'vesculan --help'");
  }
  return numbers;
}

// --directions for 3-D input: vertical, horizontal, omni, AZIMUTH/DIP or AZIMUTH (dip 0);
// for 2-D points azimuths, as for maps.
std::vector<Direction> directionsOf(const TransiogramsArguments& arguments, bool threeD) {
  std::vector<Direction> directions;
  const std::string& text = arguments.spatial.directions;
  if (text.empty()) return directions;
  const double tolerance = arguments.tolerance;
  for (const std::string& part : commaParts(text)) {
    // "30/45" splits into azimuth 30 and dip 45. Without a slash, find returns npos, substr takes
    // the whole part as the azimuth, and the dip is 0. Names such as "omni" leave the azimuth
    // empty, which does no harm as they are compared first.
    const size_t slash = part.find('/');
    const std::optional<double> azimuth = realOf(part.substr(0, slash));
    const std::optional<double> dip =
        slash == std::string::npos ? std::optional<double>(0.0) : realOf(part.substr(slash + 1));
    if (part == "omni") {
      directions.push_back(Direction{});
    } else if (threeD && part == "vertical") {
      directions.push_back(verticalDirection(tolerance));
    } else if (threeD && part == "horizontal") {
      directions.push_back(horizontalDirection(tolerance));
    } else if (azimuth && dip && (threeD || slash == std::string::npos)) {
      // In 2-D an entry with a slash is refused even when both numbers are valid, and so are
      // "vertical" and "horizontal", whose azimuth is empty.
      directions.push_back(threeD ? coneDirection(*azimuth, *dip, tolerance)
                                  : Direction{*azimuth, tolerance});
    } else {
      throw UsageFailure(
          std::string("--directions needs ") +
          (threeD ? "vertical, horizontal, omni or AZIMUTH/DIP entries" : "azimuths") +
          " separated by commas, not '" + text + "'; see 'vesculan --help'");
    }
  }
  return directions;
}

// The input in one form for all sources. With grid set, coordinates and holes stay empty and the
// classes are in the grid; otherwise codes has one entry per point and coordinates has dimensions
// numbers per point in the same order. holes is filled only when a hole column is named.
struct ReadInput {
  std::vector<double> coordinates;  // points
  std::vector<int32_t> codes;
  std::vector<int64_t> holes;
  int dimensions = 2;
  std::optional<LayeredGrid> grid;
  // Starts at 1, so a table in which no row has a class still yields a class count of at least
  // one.
  int classCount = 1;
  std::map<int32_t, std::string> names;
  std::map<int32_t, double> values;  // the value a class code stands for, where not itself
  std::optional<std::string> unit;   // of a raster's coordinates
  std::string what;
  std::optional<GridSpacing> spacing;  // the file's own, when it gives one
};

// Gives 0 for a cell without a number and for a no-data value, the code the rest of the run takes
// as no class.
int32_t codeOf(const PointTable& table, const TableRow& row, size_t column,
               const std::vector<double>& noData) {
  const std::optional<double> value = table.number(row, column);
  if (!value) return 0;
  // The no-data values are compared before the range check, as values such as -9999 would
  // otherwise be refused as class codes.
  for (const double missing : noData) {
    if (*value == missing) return 0;
  }
  if (*value != std::floor(*value) || *value < 1 || *value > kLargestClassCount) {
    table.refuse(row, column,
                 "the class code " + row.fields[column].text + " is no whole number from 1 to " +
                     std::to_string(kLargestClassCount) + " nor a --nodata value");
  }
  return static_cast<int32_t>(*value);
}

// Bands 1..layers of a raster as the layers of a voxel grid, band 1 the top; the classes
// numbered over every band at once.
ReadInput readRasterLayers(const TransiogramsArguments& arguments) {
#ifdef VESCULAN_READS_RASTERS
  const int layers = *arguments.spatial.layers;
  std::vector<double> noData;
  if (arguments.noData) noData.push_back(*arguments.noData);
  std::vector<RasterCells> bands;
  ValueTally tally;
  std::optional<CellSize> cellSize;
  std::optional<std::string> unit;
  // The first pass reads every band and adds up its values; only then can the classes be numbered.
  // Were each band mapped by itself, a value 20 could get one code beside 10 in the first band and
  // another beside 30 in the second.
  try {
    for (int band = 1; band <= layers; ++band) {
      const RasterBand raster(arguments.input, band, noData);
      // The cell size and the unit are taken from band 1 for all layers. The unit is kept only for
      // linear coordinates with a named unit.
      if (band == 1) {
        cellSize = raster.cellSize();
        const RasterDescription& described = raster.description();
        if (described.unitKind == CoordinateUnitKind::linear && !described.unitName.empty()) {
          unit = described.unitName;
        }
      }
      bands.push_back(raster.read(raster.wholeRaster()));
      tally += tallyValues(bands.back());
    }
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot read the layers: ") + error.what());
  }
  const ClassMapping mapping(tally.values);
  ReadInput input;
  input.unit = unit;
  std::vector<int32_t> cells;
  // The second pass appends the layers in band order, so the cells run layer by layer from the
  // top, as adoptCells is given them.
  for (const RasterCells& band : bands) {
    const Grid layer = classGrid(band, mapping);
    cells.insert(cells.end(), layer.cells().begin(), layer.cells().end());
  }
  const RasterWindow& window = bands.front().window;
  input.classCount = mapping.classCount();
  for (int code = 1; code <= input.classCount; ++code) {
    if (const std::optional<double> value = mapping.value(code)) input.values[code] = *value;
  }
  input.grid = LayeredGrid::adoptCells(layers, static_cast<int>(window.height),
                                       static_cast<int>(window.width), input.classCount,
                                       std::move(cells));
  input.dimensions = 3;
  // The thickness has to be worked in here, because gridSpacingOf returns this spacing before it
  // looks at --layer-thickness. The order is layer, row, column. A raster's cell height can be
  // negative where rows run southward, hence the absolute values.
  if (cellSize && !arguments.spatial.spacing) {
    input.spacing = {arguments.spatial.layerThickness.value_or(1.0), std::fabs(cellSize->height),
                     std::fabs(cellSize->width)};
  }
  input.what = std::to_string(window.width) + " x " + std::to_string(window.height) + " x " +
               std::to_string(layers) + " voxels";
  return input;
#else
  (void)arguments;
  throw CliFailure("this vesculan was built without GDAL and reads no rasters");
#endif
}

ReadInput readInput(const TransiogramsArguments& arguments) {
  const SpatialArguments& spatial = arguments.spatial;
  if (spatial.layers) return readRasterLayers(arguments);
  // --grid implies the GSLIB format, whatever format was named.
  const bool gslib = arguments.format == InputFormat::gslib || spatial.grid.has_value();
  const PointTable table = gslib ? readGslibTable(arguments.input) : readCsvTable(arguments.input);
  // For tables 0 and -9999 mean no data from the start, and -999 does for GSLIB too; --nodata adds
  // to these and does not replace them.
  std::vector<double> noData{0, -9999};
  if (gslib) noData.push_back(-999);
  if (arguments.noData) noData.push_back(*arguments.noData);
  ReadInput input;
  // A grid file with a single column needs no --class: while the option still reads "class", that
  // column is taken whatever its name.
  const size_t classColumn = spatial.grid && spatial.classColumn == "class" &&
                                     table.names.size() == 1
                                 ? 0
                                 : table.columnNamed(spatial.classColumn, "--class");
  std::optional<size_t> nameColumn;
  if (spatial.classNames) nameColumn = table.columnNamed(*spatial.classNames, "--class-names");
  for (const TableRow& row : table.rows) {
    const int32_t code = codeOf(table, row, classColumn, noData);
    // Rows without a class are kept with code 0, so that codes, table rows and coordinates share
    // one index.
    input.codes.push_back(code);
    input.classCount = std::max<int>(input.classCount, code);
    // emplace leaves an existing entry alone, so the first name met for a code stays.
    if (nameColumn && code > 0) input.names.emplace(code, row.fields[*nameColumn].text);
  }
  if (spatial.grid) {
    const std::vector<double> sides = positiveNumbers("--grid", *spatial.grid, 3, 3);
    const int nx = static_cast<int>(sides[0]), ny = static_cast<int>(sides[1]),
              nz = static_cast<int>(sides[2]);
    // The cast comes first so that the product is formed in size_t and not in int.
    const size_t expected = static_cast<size_t>(nx) * ny * nz;
    if (input.codes.size() != expected) {
      throw CliFailure(arguments.input + ": " + std::to_string(input.codes.size()) +
                       " values, and --grid " + *spatial.grid + " needs " +
                       std::to_string(expected));
    }
    // GSLIB: x fastest from the west, then y from the south, then z from the bottom.
    std::vector<int32_t> cells(expected);
    // The file counts y from the south and z from the bottom, while the grid stores the north row
    // and the top layer first, so both are mirrored. With sides 2, 3, 2, value 7 has x 1, y 0, z
    // 1; that is layer 0, row 2, and goes to cell (0 * 3 + 2) * 2 + 1 = 5.
    for (size_t at = 0; at < expected; ++at) {
      const size_t x = at % nx;
      const size_t y = at / nx % ny;
      const size_t z = at / (static_cast<size_t>(nx) * ny);
      const size_t layer = static_cast<size_t>(nz) - 1 - z;
      const size_t row = static_cast<size_t>(ny) - 1 - y;
      cells[(layer * ny + row) * nx + x] = input.codes[at];
    }
    input.grid = LayeredGrid::adoptCells(nz, ny, nx, input.classCount, std::move(cells));
    input.dimensions = 3;
    input.what = std::to_string(nx) + " x " + std::to_string(ny) + " x " + std::to_string(nz) +
                 " voxels";
    return input;
  }
  const size_t xColumn = table.columnNamed(spatial.x, "--x");
  const size_t yColumn = table.columnNamed(spatial.y, "--y");
  std::optional<size_t> zColumn;
  // The names are searched by hand because a missing "z" is no failure: it makes the points 2-D.
  // Only another name given with --z is looked up through columnNamed.
  for (size_t column = 0; column < table.names.size(); ++column) {
    if (table.names[column] == spatial.z) zColumn = column;
  }
  if (!zColumn && spatial.z != "z") zColumn = table.columnNamed(spatial.z, "--z");
  input.dimensions = zColumn ? 3 : 2;
  std::optional<size_t> holeColumn;
  if (spatial.hole) holeColumn = table.columnNamed(*spatial.hole, "--hole");
  std::map<std::string, int64_t> holeIds;
  for (size_t index = 0; index < table.rows.size(); ++index) {
    const TableRow& row = table.rows[index];
    for (const std::optional<size_t> column : {std::optional(xColumn), std::optional(yColumn), zColumn}) {
      if (!column) continue;
      const std::optional<double> value = table.number(row, *column);
      // Coordinates may be missing only where the row has no class. Such a row gets 0 in their
      // place, which keeps dimensions numbers per point.
      if (!value && input.codes[index] != 0) table.refuse(row, *column, "a point needs its coordinates");
      input.coordinates.push_back(value.value_or(0.0));
    }
    if (holeColumn) {
      // Numbers the holes in order of appearance: the size is taken before the insertion, and a
      // known name returns its earlier number. The names A, B, A give 0, 1, 0.
      input.holes.push_back(
          holeIds.emplace(row.fields[*holeColumn].text, static_cast<int64_t>(holeIds.size()))
              .first->second);
    }
  }
  input.what = std::to_string(input.codes.size()) + " points (" +
               std::to_string(input.dimensions) + "-D)";
  if (holeColumn) input.what += " in " + std::to_string(holeIds.size()) + " holes";
  return input;
}

// The cell size per axis a grid is counted with: --spacing, else the file's own, else 1 with
// --layer-thickness for the layers; empty where none of them gives it.
std::optional<GridSpacing> gridSpacingOf(const ReadInput& input,
                                         const TransiogramsArguments& arguments) {
  const SpatialArguments& spatial = arguments.spatial;
  if (spatial.spacing) {
    // The option lists x, y, z and GridSpacing takes layer, row, column, hence the reversed order:
    // "25,25,2" gives layers of 2 and cells of 25 by 25.
    const std::vector<double> steps = positiveNumbers("--spacing", *spatial.spacing, 3, 3);
    return GridSpacing{steps[2], steps[1], steps[0]};
  }
  if (input.spacing) return input.spacing;
  if (spatial.layerThickness) return GridSpacing{*spatial.layerThickness, 1, 1};
  return std::nullopt;
}

// Counts with estimateSpaced for a grid and with estimatePoints for points. Directions are read
// here by the input's real dimensions, so an entry that planOutputs accepted as 3-D can still be
// refused for 2-D points.
Transiograms countInput(const ReadInput& input, const TransiogramsArguments& arguments) {
  const SpatialArguments& spatial = arguments.spatial;
  if (!arguments.maxLag) {
    throw UsageFailure("--max-lag is needed for point tables and 3-D grids; see 'vesculan --help'");
  }
  // The callback hands its result out through this optional. Each way through it that does not
  // throw assigns a value, which the dereference at the end depends on.
  std::optional<Transiograms> result;
  try {
    runWithProgress(arguments.quiet, [&](const ProgressCallback& progress) {
      if (input.grid) {
        SpacedEstimateOptions options;
        options.width = spatial.width;
        options.maxLag = *arguments.maxLag;
        options.directions = directionsOf(arguments, true);
        // Where neither the options nor the file give a spacing, the default GridSpacing is used
        // for the count, while the summary is left without one.
        options.spacing = gridSpacingOf(input, arguments).value_or(GridSpacing{});
        options.threads = arguments.threads;
        options.progress = progress;
        result = estimateSpaced(*input.grid, options);
        return;
      }
      PointEstimateOptions options;
      options.width = spatial.width;
      options.maxLag = *arguments.maxLag;
      options.directions = directionsOf(arguments, input.dimensions == 3);
      options.classCount = input.classCount;
      // Any text other than "within" and "between" counts as all pairs.
      options.holePairs = spatial.holePairs == "within"    ? HolePairs::within
                          : spatial.holePairs == "between" ? HolePairs::between
                                                           : HolePairs::all;
      if (options.holePairs != HolePairs::all && !spatial.hole) {
        throw UsageFailure("--hole-pairs " + spatial.holePairs +
                           " needs --hole, the column of hole ids; see 'vesculan --help'");
      }
      options.threads = arguments.threads;
      options.progress = progress;
      result = estimatePoints({input.dimensions, input.coordinates, input.codes, input.holes},
                              options);
    });
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot count the transiograms: ") + error.what());
  }
  return std::move(*result);
}

// Every output the run may write: the directions' figures under both readings of
// --directions, as the input's dimensions are known only once it is read.
OutputPlan planOutputs(const TransiogramsArguments& arguments, const std::string& folder) {
  OutputPlan plan;
  plan.names = {"transiograms.csv", "transiograms.svg", "summary.json"};
  if (arguments.fitModel) plan.names.emplace_back("fit.json");
  // The 3-D reading accepts every entry the 2-D one does, so a malformed --directions already
  // fails here, before the input is read.
  std::vector<Direction> readings = directionsOf(arguments, true);
  // Figures per direction are planned from three directions on. Both readings yield one direction
  // per entry, so the count holds for either. The 2-D names are added because the same azimuth
  // makes a different Direction there.
  if (readings.size() >= 3) {
    try {
      const std::vector<Direction> flat = directionsOf(arguments, false);
      readings.insert(readings.end(), flat.begin(), flat.end());
    } catch (const UsageFailure&) {
      // Names only 3-D input takes.
    }
    for (const Direction& direction : readings) {
      plan.names.push_back(directionFigureName(direction));
    }
  }
  plan.earlier = earlierOutputs(folder);
  plan.input = arguments.input;
  return plan;
}

// The classes as a map's, for the figure, the fit and the summary: a one-cell grid stands in
// for the points; a grid of the same spacing on every axis labels its distances in map units
// by it.
LoadedMap mapOf(const ReadInput& input, const TransiogramsArguments& arguments,
                const std::optional<GridSpacing>& spacing) {
  std::vector<int32_t> oneCell{1};
  LoadedMap map{Grid::fromCells(1, 1, input.classCount, oneCell), {}, std::nullopt,
                std::nullopt, arguments.format == InputFormat::gslib || arguments.spatial.grid
                                  ? "gslib"
                                  : "csv"};
  // The map has room for one cell size only, so it is set just when all three sides are exactly
  // equal: 25, 25, 25 gives 25, while 25, 25, 2 leaves it empty.
  if (input.grid && spacing && spacing->layer == spacing->row &&
      spacing->row == spacing->column) {
    map.cellSize = spacing->column;
  }
  map.unit = input.unit;
  for (int code = 1; code <= input.classCount; ++code) {
    ClassDescription described;
    described.code = code;
    const auto value = input.values.find(code);
    // A class without a recorded value, such as one from a table, stands for its own code.
    described.value = value != input.values.end() ? value->second : code;
    if (const auto name = input.names.find(code); name != input.names.end()) {
      described.name = name->second;
    }
    map.classes.push_back(described);
  }
  return map;
}

SpatialExtent extentOf(const ReadInput& input, const TransiogramsArguments& arguments,
                       const std::optional<GridSpacing>& spacing) {
  SpatialExtent extent;
  extent.dimensions = input.dimensions;
  if (input.grid) {
    extent.layers = input.grid->layers();
    extent.rows = input.grid->rows();
    extent.columns = input.grid->columns();
    extent.places = static_cast<int64_t>(input.grid->cells().size());
    // Turned back into x, y, z order, the reverse of how GridSpacing lists its sides.
    if (spacing) extent.spacing = std::array{spacing->column, spacing->row, spacing->layer};
    return extent;
  }
  extent.points = static_cast<int64_t>(input.codes.size());
  extent.places = *extent.points;
  if (arguments.spatial.hole) {
    // Sorting works on a copy, as the input's list must stay in the order of the points. unique
    // needs equal ids side by side: 0, 1, 0 sorts to 0, 0, 1 and leaves 2 holes.
    std::vector<int64_t> holes = input.holes;
    std::sort(holes.begin(), holes.end());
    extent.holes = std::unique(holes.begin(), holes.end()) - holes.begin();
    extent.holePairs = arguments.spatial.holePairs;
  }
  return extent;
}

}  // namespace

// Each step needs the one before it: the spacing comes from the input that was read, the map from
// both, and the fits from the counted result. Interrupts are checked after reading and after
// counting, before any result is written.
void runSpatialTransiograms(const TransiogramsArguments& arguments, const std::string& folder,
                            std::chrono::steady_clock::time_point start) {
  OutputStaging staging(folder, planOutputs(arguments, folder));
  const ReadInput input = readInput(arguments);
  stopIfInterrupted();
  std::optional<GridSpacing> spacing;
  // Points have no spacing; it stays empty for them and for a grid where nothing gives one.
  if (input.grid) spacing = gridSpacingOf(input, arguments);
  const Transiograms result = countInput(input, arguments);
  stopIfInterrupted();
  const LoadedMap map = mapOf(input, arguments, spacing);
  const ModelFits fits = writeResultOutputs(staging, result, map, arguments);

  const SpatialExtent extent = extentOf(input, arguments, spacing);
  const ClassSummary classes = classSummaryOf(result, classNamesOf(map), fits.chains,
                                              map.cellSize, map.unit.value_or(""));
  // The facts hold addresses of the locals above, so those must live until the summary has been
  // written.
  RunFacts facts;
  facts.input = arguments.input;
  facts.map = &map;
  facts.result = &result;
  facts.classes = &classes;
  facts.spatial = &extent;
  facts.folder = folder;
  // Has to come before the closing text, which lists facts.files: nothing earlier in this function
  // sets them.
  placeOutputsWithSummary(staging, facts, arguments.threads, start);
  std::string text = arguments.input + ": " + input.what + ", " +
                     std::to_string(input.classCount) + " classes; the transiograms are in " +
                     folder + "\n";
  text += "Written to " + folder + ":";
  for (const std::string& file : facts.files) text += " " + file;
  text += "\n\n" + formatClassSummary(classes);
  writeStandardOutput(text);
}

}  // namespace vesculan::cli
