/*
 * Runs a simulation on a grid with layers from the arguments to the printed report. It settles the
 * cell sizes and steps, reads any conditioning points, draws the realizations, stages five
 * outputs, puts them in place together and only then prints. Codes and frequencies lie in blocks
 * of one whole grid each, one block per realization or class, and the writers and the figure index
 * them by that layout. Interrupt checks stand between the long steps, ahead of the move into
 * place.
 */
#include "layered_simulation_run.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "cli_failure.hpp"
#include "drawn_realizations.hpp"
#include "earlier_outputs.hpp"
#include "gslib_grid_writer.hpp"
#include "interrupt_request.hpp"
#include "layered_conditioning.hpp"
#include "output_staging.hpp"
#include "simulation_run_facts.hpp"
#include "simulation_figure.hpp"
#include "simulation_report.hpp"
#include "simulation_summary.hpp"
#include "standard_output.hpp"
#include "vesculan/error.hpp"
#include "vesculan/simulation.hpp"

namespace vesculan::cli {
namespace {

// The order counts: runLayeredSimulation picks each output's name by its index here, so a new name
// in the middle would shift the later files.
const std::vector<std::string> kLayeredOutputs = {"realizations.gslib", "frequencies.gslib",
                                                  "most-frequent.gslib", "realizations.svg",
                                                  "summary.json"};

// Numbers start at 1, so class_1 names the block at index 0.
std::vector<std::string> numberedNames(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

// The figure of the top layer: the first cells of every layered block.
std::string topLayerFigure(const SimulationShape& shape, int classCount, int realizationCount,
                           const std::vector<int32_t>& realizations,
                           const ClassFrequencies& frequencies) {
  const size_t cells = static_cast<size_t>(shape.layers) * shape.rows * shape.columns;
  const size_t layerCells = static_cast<size_t>(shape.rows) * shape.columns;
  // The figure shows the first few realizations at most, so only their top layers are copied.
  const int shown = std::min(realizationCount, kFigureRealizations);
  std::vector<int32_t> topRealizations;
  for (int r = 0; r < shown; ++r) {
    // Each block starts with its top layer. With 4 layers of 5 rows and 6 columns a block has 120
    // cells and a layer 30, so r = 2 copies the cells 240 to 269.
    const auto first = realizations.begin() + static_cast<ptrdiff_t>(r * cells);
    topRealizations.insert(topRealizations.end(), first,
                           first + static_cast<ptrdiff_t>(layerCells));
  }
  std::vector<float> topFrequencies;
  for (int k = 0; k < classCount; ++k) {
    const auto first = frequencies.frequencies.begin() + static_cast<ptrdiff_t>(k * cells);
    topFrequencies.insert(topFrequencies.end(), first, first + static_cast<ptrdiff_t>(layerCells));
  }
  // There is one block of most frequent classes, so its top layer is already contiguous and a view
  // is enough.
  const std::span<const int32_t> topMostFrequent(frequencies.mostFrequent.data(), layerCells);
  SimulationFigureData data{shape.columns, shape.rows, classCount, shown, topRealizations,
                            topFrequencies, topMostFrequent};
  data.titleNote = ", layer 1 (top)";
  return simulationFigureSvg(data);
}

}  // namespace

void runLayeredSimulation(const SimulateArguments& arguments, const SpatialMarkovModel& model) {
  const int K = model.classCount();
  const SimulationShape shape{arguments.layers, arguments.rows, arguments.columns};
  const bool perMapUnit = model.unit() == RateUnit::mapUnit;
  // Rates per map unit need a real cell size. This is refused before the conditioning is read or
  // anything is drawn.
  if (perMapUnit && !arguments.cellSize)
    throw CliFailure(
        "the model's rates are per map unit, and the grid has no cell size; give --cell-size");
  // --cell-size and --layer-thickness share a unit; a model per cell steps 1 cell width
  // across and the layer thickness over the cell size down.
  const double cellSize = arguments.cellSize.value_or(1);
  // Without a thickness the cells are cubes. Both sizes are then 1 if no cell size was given
  // either.
  const double layerThickness = arguments.layerThickness.value_or(cellSize);
  // Example: cells of 50 with layers of 5 give steps of 50, 50 and 5 for a model per map unit, and
  // 1, 1 and 0.1 for a model per cell.
  const std::array<double, 3> steps =
      perMapUnit ? std::array<double, 3>{cellSize, cellSize, layerThickness}
                 : std::array<double, 3>{1, 1, layerThickness / cellSize};
  const std::array<double, 3> origin = arguments.origin.value_or(std::array<double, 3>{});

  std::vector<int32_t> conditioning;
  // Points are placed with the real sizes, not with the steps above, since their coordinates are
  // in map units even when the model is per cell. Without a file the vector stays empty.
  if (arguments.conditioning)
    conditioning = readLayeredConditioning(*arguments.conditioning, shape, K,
                                           {origin, cellSize, layerThickness});
  stopIfInterrupted();

  SimulationOptions options = drawingOptions(arguments);
  options.cellWidth = steps[0];
  options.cellHeight = steps[1];
  options.layerThickness = steps[2];
  options.conditioning = conditioning;

  OutputPlan plan;
  // The plan lists the same names that are staged and put in place below.
  plan.names = kLayeredOutputs;
  plan.earlier = earlierOutputs(arguments.output);
  OutputStaging staging(arguments.output, plan);
  const size_t cells = static_cast<size_t>(shape.layers) * shape.rows * shape.columns;
  const DrawnRealizations drawn = drawRealizations(model, shape, options, arguments.quiet);
  const std::vector<int32_t>& realizations = drawn.codes;
  const ClassFrequencies& frequencies = drawn.frequencies;

  const std::vector<std::string>& files = kLayeredOutputs;
  const std::string title = "vesculan simulate: " + std::to_string(shape.columns) + " x " +
                            std::to_string(shape.rows) + " x " + std::to_string(shape.layers) +
                            " cells";
  writeGslibGrid(staging, files[0],
                 {title + ", realizations", numberedNames("realization_", arguments.realizations),
                  shape.layers, shape.rows, shape.columns,
                  [&](std::string& line, size_t realization, size_t cell) {
                    // realization counts from 0 here, though the names in the file start at 1.
                    appendClassCode(line, realizations[realization * cells + cell]);
                  }});
  stopIfInterrupted();
  writeGslibGrid(staging, files[1],
                 {title + ", class frequencies", numberedNames("class_", K), shape.layers,
                  shape.rows, shape.columns, [&](std::string& line, size_t k, size_t cell) {
                    // Frequencies are grouped by class first: the share of class index k in a cell
                    // lies k whole grids further on.
                    appendShare(line, frequencies.frequencies[k * cells + cell]);
                  }});
  stopIfInterrupted();
  writeGslibGrid(staging, files[2],
                 {title + ", most frequent class", {"most_frequent"}, shape.layers, shape.rows,
                  shape.columns, [&](std::string& line, size_t, size_t cell) {
                    // One variable only, so its index goes unused.
                    appendClassCode(line, frequencies.mostFrequent[cell]);
                  }});
  stopIfInterrupted();
  staging.writeOutput(
      files[3], topLayerFigure(shape, K, arguments.realizations, realizations, frequencies));

  SimulationSummaryFacts summary =
      summaryFacts(arguments, model, shape, conditioning, realizations, steps, files);
  // The argument is passed on as it is, so a cell size that was not given stays absent here, while
  // the layered facts below carry the fallback of 1.
  summary.cellWidth = arguments.cellSize;
  summary.cellHeight = arguments.cellSize;
  summary.layered = LayeredGridFacts{shape.layers, {cellSize, cellSize, layerThickness}, origin};
  staging.writeOutput(files[4], formatSimulationSummary(summary));
  stopIfInterrupted();
  // The last interrupt check is just above, so a stop seen by then leaves the outputs staged and
  // not in place. The report follows, so it is printed only once the files are there.
  staging.putInPlace(files);

  SimulationFacts facts = reportFacts(arguments, model, summary);
  // Set after reportFacts so that these values are the ones printed. mappedCells counts the cells
  // of all layers, not of the top one alone.
  facts.layers = shape.layers;
  facts.cellSize = cellSize;
  facts.layerThickness = layerThickness;
  facts.mappedCells = static_cast<int64_t>(cells);
  writeStandardOutput(formatSimulationReport(facts));
}

}  // namespace vesculan::cli
