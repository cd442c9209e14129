#include "run/run_sequence.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "run/console_lag_count.hpp"
#include "run/end_of_run.hpp"
#include "run/failure_reporting.hpp"
#include "run/pending_typed_input.hpp"
#include "run/run_state.hpp"
#include "vesculan/grid.hpp"
#include "vesculan/result_files.hpp"
#include "vesculan/transiograms.hpp"
#include "vesculan/typed_input.hpp"

namespace vesculan {
namespace {

// The console program's one sample file, in the working directory.
constexpr const char* kSampleFileName = "sampledata.txt";

Grid readSampleFileOfTheRun() {
  SampleFileOptions options;
  options.consoleRules = true;
  options.openFiles = &runOpenFiles();
  return readSampleFile(kSampleFileName, options);
}

// The counts of lagCount lags, which may be none (a grid whose diagonal falls short of half
// the width): the class cells alone then.
Transiograms countTransiogramsOfTheRun(const Grid& grid, int32_t lagWidth, int32_t lagCount) {
  // The proportions divide by the valid cells: a grid without one is the division 0 / 0,
  // reported as its trap would report it.
  if (grid.validCellCount() == 0) {
    throw runFailure(ErrorCode::invalidOperationFault, ErrorOperation::math);
  }
  EstimateOptions options;
  options.width = lagWidth;
  options.maxLag = std::max(lagCount, 1);
  Transiograms counted = estimate(grid, options);
  if (lagCount >= 1) return counted;

  TransiogramCounts classCellsAlone;
  classCellsAlone.classCount = counted.classCount();
  classCellsAlone.lagCount = 0;
  classCellsAlone.width = counted.width();
  classCellsAlone.directions = {counted.direction(0)};
  const auto classCells = counted.classCellCounts();
  classCellsAlone.classCells.assign(classCells.begin(), classCells.end());
  classCellsAlone.validCells = counted.validCells();
  return Transiograms::fromCounts(std::move(classCellsAlone));
}

void runSteps() {
  const ConsoleWriter& console = runConsole();
  console.writeLine(" Read data in ASCII format in sampledata.txt.");
  const Grid grid = readSampleFileOfTheRun();

  console.writeLine("Tolerance width:");
  const int32_t lagWidth = readStandardInputInteger(&runConsoleLine());
  const int32_t lagCount = prepareLagCount(grid.columns(), grid.rows(), lagWidth);

  console.writeLine("Calculate TRANSIOGRAMS");
  // No progress is shown: standard error carries failure reports only.
  const Transiograms result = countTransiogramsOfTheRun(grid, lagWidth, lagCount);

  console.writeLine(" Write Result");
  writeResultFiles(result, runOpenFiles());
}

}  // namespace

int runConsoleSession() noexcept {
  int exitStatus = 0;
  try {
    runSteps();
    exitStatus = finishRun();
  } catch (const Error& report) {
    exitStatus = reportFailure(report);
  } catch (const std::bad_alloc&) {
    exitStatus = reportFailure(runFailure(ErrorCode::outOfMemory));
  }
  // A refused or failed width request leaves the rest of the typed line unread, and lines
  // typed ahead during the count are never read: none of it may reach the shell.
  discardPendingTypedInput();
  return exitStatus;
}

}  // namespace vesculan
