/*
 * Runs one console session from the first printed line to the exit status. The steps depend on
 * each other in order: the grid is read before the width is asked for, both give the lag count,
 * and the counted transiograms go to the result files. A step fails by throwing, which skips the
 * remaining steps and turns into a failure report at the outer function.
 */
#include "run/run_sequence.hpp"

#include <cstdint>
#include <new>
#include <string_view>

#include "estimate/transiogram_estimation.hpp"
#include "input/free_form_reader.hpp"
#include "input/sample_grid_reader.hpp"
#include "input/text_source.hpp"
#include "output/result_file_values.hpp"
#include "output/result_files.hpp"
#include "output/text_record_writer.hpp"
#include "run/console_lag_count.hpp"
#include "run/end_of_run.hpp"
#include "run/failure_reporting.hpp"
#include "run/run_state.hpp"

namespace vesculan {
namespace {

void printConsoleLine(std::string_view text) {
  TextRecordWriter& console = runConsole();
  console.beginLine();
  console.putText(text);
  console.endLine();
}

Grid readSampleFileOfTheRun() {
  TextSource source = TextSource::openFile(kSampleFileName, &runOpenFiles());
  return readSampleGrid(source, kConsoleGridLimits);
}

int32_t readTypedWidth() {
  // Takes the same console line object that the console writer holds, so the prompt and the typed
  // answer share one line state.
  TextSource typed = TextSource::standardInput(&runConsoleLine());
  FreeFormReader reader(typed);
  int32_t lagWidth = 0;
  reader.beginRead();
  reader.readInteger(lagWidth);
  reader.endRead();
  return lagWidth;
}

void runSteps() {
  printConsoleLine(" Read data in ASCII format in sampledata.txt.");
  const Grid grid = readSampleFileOfTheRun();

  printConsoleLine("Tolerance width:");
  const int32_t lagWidth = readTypedWidth();
  const int32_t lagCount = prepareLagCount(grid.columns(), grid.rows(), lagWidth);

  printConsoleLine("Calculate TRANSIOGRAMS");
  // No progress is shown: standard error carries failure reports only.
  PairCountJob job;
  // The job only points to the grid, which therefore has to outlive the counting.
  job.grid = &grid;
  job.lagWidth = lagWidth;
  job.lagCount = lagCount;
  const Transiograms result = countTransiograms(job);
  // The proportions divide by the valid cells: a grid without one faults here.
  (void)computeClassProportions(result);

  // Reached only once the proportions are computed, so a grid without valid cells fails before the
  // writing of results begins.
  printConsoleLine(" Write Result");
  writeResultFileSet(result, runOpenFiles());
}

}  // namespace

// Being noexcept, it ends the program through std::terminate if a step throws anything but the two
// types caught here.
int runConsoleSession() noexcept {
  try {
    runSteps();
  } catch (const Error& report) {
    return reportFailure(report);
  } catch (const std::bad_alloc&) {
    return reportFailure(runFailure(ErrorCode::outOfMemory));
  }
  return finishRun();
}

}  // namespace vesculan
