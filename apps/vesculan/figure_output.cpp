#include "figure_output.hpp"

#include <optional>

#include "cli_failure.hpp"
#include "counting_progress.hpp"
#include "interrupt_request.hpp"
#include "transiogram_figure.hpp"
#include "vesculan/error.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/lag_map.hpp"

namespace vesculan::cli {
namespace {

void writeLagMapTable(OutputStaging& staging, const LagMap& lagMap) {
  const std::string name = "lag-map.csv";
  try {
    writeLagMapCsv(lagMap, staging.stagedPath(name));
  } catch (const Error& error) {
    throw CliFailure("cannot write '" + staging.shownPath(name) + "': " + error.message() +
                     "; make room or choose another output folder with --output");
  }
  staging.addWrittenOutput(name);
}

std::string lagMapFigure(const LagMap& lagMap, const LoadedMap& map,
                         const TransiogramsArguments& arguments) {
  const int classCount = map.grid.classCount();
  const int maxOffset = *arguments.lagMapOffset;
  std::vector<int> drawn = arguments.figure.classes;
  if (drawn.empty()) {
    for (int code = 1; code <= classCount; ++code) drawn.push_back(code);
  }
  LagMapData data;
  data.title = "Lag maps of " + fileNameOf(arguments.input);
  data.subtitle = "offsets up to " + std::to_string(maxOffset) + " cells";
  data.maxOffset = maxOffset;
  data.cellSize = map.cellSize;
  data.unit = map.unit.value_or("");
  std::vector<ClassPair> pairs;
  for (const int code : drawn) {
    const ClassDescription& described = map.classes[static_cast<size_t>(code - 1)];
    data.classes.push_back({code, described.name.value_or(""), 0});
  }
  // The auto-transiograms' maps, or every pair of the classes named.
  for (const int from : drawn) {
    for (const int to : drawn) {
      if (arguments.figure.classes.empty() && from != to) continue;
      LagMapPanel panel;
      panel.fromClass = from;
      panel.toClass = to;
      for (int dr = -maxOffset; dr <= maxOffset; ++dr) {
        for (int dc = -maxOffset; dc <= maxOffset; ++dc) {
          panel.probabilities.push_back(lagMap.probability(from, to, dc, dr));
        }
      }
      pairs.push_back({from, to});
      data.panels.push_back(std::move(panel));
    }
  }
  return renderLagMapFigure(data, pairs);
}

}  // namespace

void writeFigure(OutputStaging& staging, const Transiograms& result, const LoadedMap& map,
                 const std::string& input, const FigureOptions& figure,
                 const FigureFit* fitted) {
  std::string document;
  try {
    std::vector<FigureFit> fits;
    if (fitted != nullptr) fits.push_back(*fitted);
    document = drawTransiogramFigure(figureDataOfResult(result, map.classes, figure,
                                                        figureTitleFor(input), map.cellSize,
                                                        map.unit, fits),
                                     figure);
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot draw the figure: ") + error.what());
  }
  staging.writeOutput("transiograms.svg", document);
}

namespace {

LagMapOptions lagMapOptionsOf(const TransiogramsArguments& arguments) {
  LagMapOptions options;
  options.maxOffset = *arguments.lagMapOffset;
  options.threads = arguments.threads;
  return options;
}

[[noreturn]] void refuseLagMap(const Error& error) {
  throw CliFailure(std::string("cannot count the lag map: ") + error.what() +
                   "; give a smaller --lag-map");
}

}  // namespace

void checkLagMap(const LoadedMap& map, const TransiogramsArguments& arguments) {
  try {
    checkLagMapJob(map.grid, lagMapOptionsOf(arguments));
  } catch (const Error& error) {
    refuseLagMap(error);
  }
}

void writeLagMap(OutputStaging& staging, const LoadedMap& map,
                 const TransiogramsArguments& arguments) {
  LagMapOptions options = lagMapOptionsOf(arguments);
  std::optional<LagMap> lagMap;
  try {
    runWithProgress(arguments.quiet, [&](const ProgressCallback& progress) {
      options.progress = progress;
      lagMap.emplace(estimateLagMap(map.grid, options));
    });
  } catch (const Error& error) {
    refuseLagMap(error);
  }
  writeLagMapTable(staging, *lagMap);
  if (platform::interruptRequested()) throw Interrupted();
  std::string document;
  try {
    document = lagMapFigure(*lagMap, map, arguments);
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot draw the lag map: ") + error.what());
  }
  staging.writeOutput("lag-map.svg", document);
}

}  // namespace vesculan::cli
