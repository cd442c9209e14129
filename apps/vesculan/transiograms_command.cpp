/*
 * Runs one transiogram count from the parsed arguments to the printed summary. Point tables and
 * voxel grids go to runSpatialTransiograms; a map is loaded, checked and counted once, over a plan
 * wide enough for both the requested outputs and the legacy result files, and each of them then
 * gets its own slice of that count. Outputs are gathered in an OutputStaging and put in place
 * together near the end. Until then a failure throws, and the parent folders made for the run are
 * removed again.
 */
#include "transiograms_command.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli_failure.hpp"
#include "counting_progress.hpp"
#include "earlier_outputs.hpp"
#include "figure_output.hpp"
#include "loaded_map.hpp"
#include "output_staging.hpp"
#include "folder_operations.hpp"
#include "interrupt_request.hpp"
#include "vesculan/files.hpp"
#include "vesculan/threads.hpp"
#include "result_outputs.hpp"
#include "result_slicing.hpp"
#include "standard_output.hpp"
#include "streamed_input.hpp"
#include "run_summary.hpp"
#include "spatial_run.hpp"
#include "vesculan/class_summary.hpp"
#include "vesculan/error.hpp"
#include "vesculan/result_files.hpp"

namespace vesculan::cli {
namespace {

// What is counted: the requested directions (and the whole circle for the result files),
// up to the larger of the requested and the result files' lags.
struct CountPlan {
  std::vector<Direction> directions;
  // Indexes into directions, and so into the counted result, of the directions to report.
  std::vector<int> reportedDirections;
  // Set only with --legacy-files: the index of the whole circle in directions.
  std::optional<int> resultFileDirection;
  int reportedLags = 0;
  int resultFileLags = 0;
  // The larger of the two lag counts above, so that one count serves both.
  int countedLags = 0;
};

// Settles directions and lags before anything is counted, and refuses what the grid cannot give.
// Each limit of the result files is tested only with --legacy-files, so that other runs are not
// held to it.
CountPlan planCount(const TransiogramsArguments& arguments, const Grid& grid) {
  CountPlan plan;
  for (const double azimuth : arguments.azimuths) {
    plan.directions.push_back({azimuth, arguments.tolerance});
  }
  // A tolerance of 180 degrees to either side of azimuth 0 takes in the whole circle.
  if (plan.directions.empty()) plan.directions.push_back({0, 180});
  for (int index = 0; index < static_cast<int>(plan.directions.size()); ++index) {
    plan.reportedDirections.push_back(index);
  }
  if (arguments.maxLag) {
    const int farthest = farthestPairLag(grid, arguments.width);
    if (*arguments.maxLag > farthest) {
      throw CliFailure("--max-lag " + std::to_string(*arguments.maxLag) + " lies beyond lag " +
                       std::to_string(farthest) +
                       ", the lag of the farthest pair of valid cells at width " +
                       std::to_string(arguments.width) + "; give --max-lag " +
                       std::to_string(farthest) + " or less");
    }
  }
  plan.reportedLags =
      arguments.maxLag.value_or(defaultMaxLag(grid, arguments.width));
  plan.countedLags = plan.reportedLags;
  if (arguments.legacyFiles) {
    if (grid.classCount() > kResultFileMaxClasses) {
      throw CliFailure("--legacy-files takes at most " + std::to_string(kResultFileMaxClasses) +
                       " classes, and the map has " + std::to_string(grid.classCount()) +
                       "; leave --legacy-files out");
    }
    plan.resultFileLags = consoleLagCount(grid, arguments.width);
    if (plan.resultFileLags < 1) {
      // The first and the last cell centre lie less than half a width apart.
      throw CliFailure(
          "--legacy-files needs at least one lag, and a map of " + std::to_string(grid.columns()) +
          " x " + std::to_string(grid.rows()) + " cells has none at width " +
          std::to_string(arguments.width) +
          (consoleLagCount(grid, kSmallestLagWidth) >= 1 ? "; give a smaller --width or" : ";") +
          " leave --legacy-files out");
    }
    if (plan.resultFileLags > kResultFileMaxLags) {
      throw CliFailure("--legacy-files takes at most " + std::to_string(kResultFileMaxLags) +
                       " lags, and the map at width " + std::to_string(arguments.width) + " has " +
                       std::to_string(plan.resultFileLags) +
                       "; give a larger --width or leave --legacy-files out");
    }
    // Azimuths 0 and 90 become the directions whole circle, 0, 90, and the reported indexes 0, 1
    // move up to 1, 2. Without azimuths the whole circle already stands at index 0 and serves both
    // uses.
    if (!arguments.azimuths.empty()) {
      plan.directions.insert(plan.directions.begin(), Direction{0, 180});
      for (int& index : plan.reportedDirections) ++index;
    }
    plan.resultFileDirection = 0;
    // With 50 lags to report and 120 for the result files, 120 are counted and the report is cut
    // back to 50 later.
    plan.countedLags = std::max(plan.countedLags, plan.resultFileLags);
  }
  return plan;
}

// Called before the count, so that a class the map lacks ends the run before the long work.
// figureDataOfResult tests the codes again against the result.
void checkFigureClasses(const FigureOptions& figure, int classCount) {
  for (const int code : figure.classes) {
    if (code > classCount) {
      throw CliFailure("--classes names class " + std::to_string(code) +
                       ", and the map's classes are 1.." + std::to_string(classCount));
    }
  }
}

// Counts with the plan's lags and directions, not the requested ones; the caller slices the
// result. The progress callback exists only inside runWithProgress, so the options are completed
// and the estimate made within the lambda. A library Error leaves as a CliFailure.
Transiograms count(const Grid& grid, const TransiogramsArguments& arguments,
                   const CountPlan& plan) {
  EstimateOptions options;
  options.width = arguments.width;
  options.maxLag = plan.countedLags;
  options.directions = plan.directions;
  options.threads = arguments.threads;
  std::optional<Transiograms> result;
  try {
    runWithProgress(arguments.quiet, [&](const ProgressCallback& progress) {
      options.progress = progress;
      result = estimate(grid, options);
    });
  } catch (const Error& error) {
    throw CliFailure(std::string("cannot count the transiograms: ") + error.what());
  }
  return std::move(*result);
}

// Lets the library write its files straight into the staged folder, then registers them with the
// staging so that they are put in place with the other outputs.
void writeResultFileSet(OutputStaging& staging, const Transiograms& result) {
  try {
    writeResultFiles(result, staging.stagedFolder());
  } catch (const Error& error) {
    if (error.operation() == ErrorOperation::write || error.operation() == ErrorOperation::open ||
        error.operation() == ErrorOperation::close) {
      // The error names a file in the staged folder, so only the bare name is kept and shownPath
      // makes the path for the message.
      const std::string name = std::filesystem::path(error.fileName()).filename().string();
      throw CliFailure("cannot write '" + staging.shownPath(name) + "': " + error.message() +
                       "; make room or choose another output folder with --output");
    }
    throw CliFailure(std::string("cannot write the result files: ") + error.what());
  }
  for (int number = 1; number <= kResultFileCount; ++number) {
    const char* name = resultFileName(number);
    int error = 0;
    // A number whose file was not written is passed over, so only regular files found in the
    // staged folder are registered.
    if (platform::pathKind(staging.stagedPath(name).c_str(), &error) ==
        platform::PathKind::regularFile) {
      staging.addWrittenOutput(name);
    }
  }
}

// The folders above the output folder that are missing, created from the top down and
// removed again (when still empty) unless the run puts its outputs in place. What cannot
// be created is left to the output folder's own checks to report.
class MissingParents {
 public:
  // Walks the path from the top and tests each folder above the last component. For
  // "/data/a/b/out" with only "/data" present it creates "/data/a" and "/data/a/b", and leaves
  // "out" alone. Trailing slashes are dropped first, or "out/" would make "out" count as a parent.
  explicit MissingParents(const std::string& folder) {
    std::string absolute = platform::absolutePath(folder);
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    for (size_t slash = absolute.find('/', 1); slash != std::string::npos;
         slash = absolute.find('/', slash + 1)) {
      const std::string parent = absolute.substr(0, slash);
      int error = 0;
      // A folder that exists, or whose state cannot be told, is not recorded and so is not removed
      // later.
      if (platform::pathKind(parent.c_str(), &error) != platform::PathKind::missing || error != 0) {
        continue;
      }
      // Nothing below this folder can be created either. Those made before it stay recorded for
      // the destructor.
      if (platform::createFolder(parent.c_str()) != 0) return;
      created_.push_back(parent);
    }
  }
  ~MissingParents() {
    if (kept_) return;
    // Deepest first, because rmdir takes only empty folders. Its failure is ignored, so a folder
    // that holds something by now stays.
    for (auto folder = created_.rbegin(); folder != created_.rend(); ++folder) {
      ::rmdir(folder->c_str());
    }
  }
  // A copy would remove the same folders when it is destroyed, even after keep() on the other
  // object.
  MissingParents(const MissingParents&) = delete;
  MissingParents& operator=(const MissingParents&) = delete;
  void keep() { kept_ = true; }

 private:
  std::vector<std::string> created_;
  bool kept_ = false;
};

// Every output the run may write, and what it must leave alone.
OutputPlan planOutputs(const TransiogramsArguments& arguments, const std::string& folder) {
  // The names depend on the arguments alone, since the plan is made before the map is loaded. An
  // output that a later step may write has to be listed here under the same condition.
  OutputPlan plan;
  plan.names = {"transiograms.csv", "transiograms.svg", "summary.json"};
  if (arguments.fitModel) plan.names.emplace_back("fit.json");
  if (arguments.lagMapOffset) {
    plan.names.emplace_back("lag-map.csv");
    plan.names.emplace_back("lag-map.svg");
  }
  if (arguments.legacyFiles) {
    for (int number = 1; number <= kResultFileCount; ++number) {
      plan.names.emplace_back(resultFileName(number));
    }
  }
  // With three or more directions, one figure each.
  if (arguments.azimuths.size() >= 3) {
    for (const double azimuth : arguments.azimuths) {
      plan.names.push_back(directionFigureName(Direction{azimuth, arguments.tolerance}));
    }
  }
  plan.earlier = earlierOutputs(folder);
  plan.input = arguments.input;
  return plan;
}

}  // namespace

// Trailing slashes go first: "maps/a/" gives "maps/a.transiograms", where the plain append would
// give ".transiograms" inside the input folder. A lone "/" is kept.
std::string outputFolderFor(const TransiogramsArguments& arguments) {
  if (arguments.output) return *arguments.output;
  std::string input = arguments.input;
  while (input.size() > 1 && input.back() == '/') input.pop_back();
  return input + ".transiograms";
}

void runTransiogramsCommand(const TransiogramsArguments& arguments) {
  const auto start = std::chrono::steady_clock::now();
  platform::installInterruptHandler();
  const std::string folder = outputFolderFor(arguments);
  // The absolute paths are compared as well as the files, since the output folder need not exist
  // yet.
  if (platform::absolutePath(folder) == platform::absolutePath(arguments.input) ||
      isSameFile(folder, arguments.input)) {
    throw CliFailure("the output folder '" + folder +
                     "' is INPUT itself; choose another with --output");
  }
  int error = 0;
  if (arguments.input != kStandardInputName &&
      platform::pathKind(arguments.input.c_str(), &error) == platform::PathKind::missing) {
    throw inputNotFound(arguments.input, error);
  }
  // Declared before staging and therefore destroyed after it: on a failure the parents can be
  // removed only once nothing is left inside them.
  MissingParents parents(folder);
  if (readsSpatialInput(arguments)) {
    runSpatialTransiograms(arguments, folder, start);
    parents.keep();
    return;
  }
  // Made before the map is loaded, so that an output folder refused here costs no loading or
  // counting.
  OutputStaging staging(folder, planOutputs(arguments, folder));
  const LoadedMap map = loadMap(arguments);
  stopIfInterrupted();
  if (map.grid.validCellCount() == 0) {
    throw CliFailure(arguments.input +
                     ": no cell holds data (every one is 0 or -9999); there is nothing to count");
  }
  checkFigureClasses(arguments.figure, map.grid.classCount());
  const CountPlan plan = planCount(arguments, map.grid);
  if (arguments.lagMapOffset) checkLagMap(map, arguments);
  const Transiograms counted = count(map.grid, arguments, plan);
  stopIfInterrupted();

  // The count is wider than the report when the result files need more lags or the added whole
  // circle. Otherwise the count itself is the result, and no slice is made.
  const bool sliced = plan.countedLags != plan.reportedLags ||
                      plan.reportedDirections.size() != plan.directions.size();
  const std::optional<Transiograms> reportedSlice =
      sliced ? std::optional(sliceResult(counted, plan.reportedDirections, plan.reportedLags))
             : std::nullopt;
  const Transiograms& result = sliced ? *reportedSlice : counted;

  const ModelFits fits = writeResultOutputs(staging, result, map, arguments);
  if (arguments.lagMapOffset) {
    writeLagMap(staging, map, arguments);
    stopIfInterrupted();
  }
  if (plan.resultFileDirection) {
    // Sliced from counted rather than result, which may lack the whole circle or the further lags.
    writeResultFileSet(staging,
                       sliceResult(counted, {*plan.resultFileDirection}, plan.resultFileLags));
    stopIfInterrupted();
  }

  // The facts hold pointers to map, result and classes, which must outlive the last use below.
  RunFacts facts;
  facts.input = arguments.input;
  facts.map = &map;
  facts.result = &result;
  const ClassSummary classes = classSummaryOf(result, classNamesOf(map), fits.chains,
                                              map.cellSize, map.unit.value_or(""));
  facts.classes = &classes;
  facts.folder = folder;
  placeOutputsWithSummary(staging, facts, arguments.threads, start);
  // Reached only once the outputs have been placed; an exception before this line lets the
  // destructor remove the parents.
  parents.keep();
  writeStandardOutput(formatSummaryText(facts));
}

}  // namespace vesculan::cli
