/*
 * Draws the figures of a run as SVG text in memory and hands them to the staging folder, while the
 * lag map's table is written there by the library directly. Library errors leave as CliFailure
 * with the name of the step that failed. The combined figure and those of single directions share
 * one path through figureDataOfResult and drawTransiogramFigure; a single direction is first cut
 * out of the result. A lag map job can be checked early and counted later, both with options from
 * the same helper.
 */
#include "figure_output.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "cli_failure.hpp"
#include "counting_progress.hpp"
#include "interrupt_request.hpp"
#include "result_slicing.hpp"
#include "run_warning.hpp"
#include "transiogram_figure.hpp"
#include "vesculan/error.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/lag_map.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan::cli {
namespace {

// A table beyond this many bytes is worth a word before it is written.
constexpr uint64_t kLargeLagMapTableBytes = 50'000'000;
// No line of the table is longer than this.
constexpr uint64_t kLongestLagMapLineBytes = 100;

// Tests a cheap upper bound first and asks for the exact size only when the bound is too large.
// With 5 classes, offsets up to 10 give 25 x (21 x 21 - 1) = 11,000 lines, at most 1.1 MB, and the
// function returns; offsets up to 100 give 1,010,000 lines, a bound of 101 MB, so lagMapCsvSize
// decides.
void warnOfLargeLagMapTable(const LagMap& lagMap) {
  const uint64_t side = 2 * static_cast<uint64_t>(lagMap.maxOffset()) + 1;
  const uint64_t classes = static_cast<uint64_t>(lagMap.classCount());
  const uint64_t lines = classes * classes * (side * side - 1);
  if (lines * kLongestLagMapLineBytes <= kLargeLagMapTableBytes) return;
  const uint64_t bytes = lagMapCsvSize(lagMap);
  if (bytes <= kLargeLagMapTableBytes) return;
  char megabytes[32];
  std::snprintf(megabytes, sizeof megabytes, "%.0f", static_cast<double>(bytes) / 1e6);
  warn("the lag map's table lag-map.csv takes " + std::string(megabytes) + " MB (" +
       std::to_string(bytes) + " bytes); a smaller --lag-map gives a smaller one");
}

void writeLagMapTable(OutputStaging& staging, const LagMap& lagMap) {
  const std::string name = "lag-map.csv";
  warnOfLargeLagMapTable(lagMap);
  try {
    writeLagMapCsv(lagMap, staging.stagedPath(name));
  } catch (const Error& error) {
    throw CliFailure("cannot write '" + staging.shownPath(name) + "': " + error.message() +
                     "; make room or choose another output folder with --output");
  }
  // The library wrote the file itself, so staging has to be told of it here, and only once the
  // table is complete.
  staging.addWrittenOutput(name);
}

// Needs --lag-map to be set and every named class to lie in 1 to classCount, since code - 1
// indexes the class table unchecked. A panel and its class pair are appended in the same step, so
// entry i of pairs belongs to panel i.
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
      // Without --classes, three classes give the three panels 1-1, 2-2 and 3-3; --classes 1,3
      // gives four: 1-1, 1-3, 3-1 and 3-3.
      if (arguments.figure.classes.empty() && from != to) continue;
      LagMapPanel panel;
      panel.fromClass = from;
      panel.toClass = to;
      // Each panel holds (2M + 1) squared values, row by row from the most negative row offset.
      // For M = 2 that is 25 values, with the zero offset at index 12.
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
                 const std::vector<FigureFit>& fits) {
  std::string document;
  try {
    document = drawTransiogramFigure(figureDataOfResult(result, map.classes, figure,
                                                        figureTitleFor(input), map.cellSize,
                                                        map.unit, fits),
                                     figure);
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot draw the figure: ") + error.what());
  }
  // Stands outside the try, so trouble with writing is not reported as trouble with drawing.
  staging.writeOutput("transiograms.svg", document);
}

std::string directionFigureName(const Direction& direction) {
  std::string label = tidyDirectionLabel(direction);
  for (char& c : label) {
    // A slash would be taken as a folder separator in the path.
    if (c == '/') c = '_';
  }
  return "transiograms-" + label + ".svg";
}

void writeDirectionFigures(OutputStaging& staging, const Transiograms& result,
                           const LoadedMap& map, const std::string& input,
                           const FigureOptions& figure, const std::vector<FigureFit>& fits) {
  if (result.directionCount() < 3) return;
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    const Direction sector = result.direction(direction);
    const std::string name = directionFigureName(sector);
    std::string document;
    try {
      // The slice has one direction, which becomes direction 0 whatever its index was in the full
      // result.
      const Transiograms alone = sliceResult(result, {direction}, result.lagCount());
      std::vector<FigureFit> ownFits;
      if (static_cast<size_t>(direction) < fits.size()) {
        ownFits.push_back(fits[static_cast<size_t>(direction)]);
        // The copied fit still carries its index in the full run, say 2; it must become 0 to meet
        // the slice's only direction. The caller's fits stay unchanged.
        ownFits.back().direction = 0;
      }
      document = drawTransiogramFigure(
          figureDataOfResult(alone, map.classes, figure,
                             figureTitleFor(input) + ", " + directionName(sector), map.cellSize,
                             map.unit, ownFits),
          figure);
    } catch (const Error& error) {
      throw CliFailure("cannot draw the figure " + name + ": " + error.what());
    }
    staging.writeOutput(name, document);
    // Checked after each figure, so Ctrl-C does not have to wait for the remaining directions.
    stopIfInterrupted();
  }
}

namespace {

// Dereferences lagMapOffset, so callers come here only when --lag-map was given.
LagMapOptions lagMapOptionsOf(const TransiogramsArguments& arguments) {
  LagMapOptions options;
  options.maxOffset = *arguments.lagMapOffset;
  options.threads = arguments.threads;
  return options;
}

// Never returning matters to writeLagMap: past its catch block the optional lag map is certain to
// hold a value.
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
      // The map is built inside the callback but used after it, so it lives in an optional outside
      // and is put in place here.
      lagMap.emplace(estimateLagMap(map.grid, options));
    });
  } catch (const Error& error) {
    refuseLagMap(error);
  }
  writeLagMapTable(staging, *lagMap);
  stopIfInterrupted();
  std::string document;
  try {
    document = lagMapFigure(*lagMap, map, arguments);
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot draw the lag map: ") + error.what());
  }
  staging.writeOutput("lag-map.svg", document);
}

}  // namespace vesculan::cli
