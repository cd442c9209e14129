#include "run/run_sequence.hpp"

#include <cstdint>
#include <new>
#include <string_view>

#include "estimate/transiogram_estimation.hpp"
#include "input/free_form_reader.hpp"
#include "input/sample_grid_reader.hpp"
#include "input/text_source.hpp"
#include "model/failure_report.hpp"
#include "output/result_files.hpp"
#include "output/text_record_writer.hpp"
#include "run/end_of_run.hpp"
#include "run/failure_reporting.hpp"
#include "run/run_tables.hpp"
#include "vesculan/vesculan.hpp"

namespace vesculan {
namespace {

void printConsoleLine(std::string_view text) {
  TextRecordWriter& console = TextRecordWriter::console();
  console.beginLine();
  console.putText(text);
  console.endLine();
}

int32_t readTypedWidth() {
  TextSource typed = TextSource::standardInput();
  FreeFormReader reader(typed);
  int32_t lagWidth = 0;
  reader.beginRead();
  reader.readInteger(lagWidth);
  reader.endRead();
  return lagWidth;
}

void runSteps() {
  SampleGrid& grid = runGrid();
  TransiogramTables& tables = runTables();

  printConsoleLine(" Read data in ASCII format in sampledata.txt.");
  readSampleGridFile(grid, kSampleFileName);

  printConsoleLine("Tolerance width:");
  const int32_t lagWidth = readTypedWidth();
  const int32_t lagCount = prepareLagCount(grid, lagWidth);

  printConsoleLine("Calculate TRANSIOGRAMS");
  // No progress is shown: standard error carries failure reports only.
  estimateTransiogramTables(grid, lagWidth, lagCount, tables);

  printConsoleLine(" Write Result");
  writeResultFiles(tables, lagWidth, lagCount, grid.classCount);
}

}  // namespace

int runConsoleSession() noexcept {
  try {
    runSteps();
  } catch (const FailureReport& report) {
    return reportFailure(report);
  } catch (const std::bad_alloc&) {
    return reportFailure(makeFailureReport(Failure::outOfMemory, FailureOperation::none));
  }
  return finishRun();
}

}  // namespace vesculan
