// The library's public job: read, estimate, write, with failures thrown as reports.

#include <string>

#include "estimate/transiogram_estimation.hpp"
#include "input/sample_grid_reader.hpp"
#include "input/text_source.hpp"
#include "model/open_file_list.hpp"
#include "output/result_files.hpp"
#include "run/failure_reporting.hpp"
#include "vesculan/vesculan.hpp"

#ifndef VESCULAN_VERSION
// Stands in when the build defines no version, so that libraryVersion has a string to return.
#define VESCULAN_VERSION "unknown"
#endif

namespace vesculan {

std::unique_ptr<SampleGrid> makeSampleGrid() { return std::make_unique<SampleGrid>(); }

std::unique_ptr<TransiogramTables> makeTransiogramTables() {
  return std::make_unique<TransiogramTables>();
}

void readSampleGridFile(SampleGrid& grid, const std::string& path) {
  readSampleGrid(grid, path.c_str());
}

void readSampleGridText(SampleGrid& grid, std::string_view text, const std::string& name) {
  TextSource source = TextSource::fromBytes(text, name);
  readSampleGrid(grid, source);
}

// The lag count is settled before the tables are filled, because the estimation takes it as an
// argument. The result holds only the lag width and the two counts; the numbers themselves are in
// tables, so both go together to writeResultFilesInto.
TransiogramEstimate estimateTransiograms(const SampleGrid& grid, int32_t lagWidth,
                                         TransiogramTables& tables,
                                         const ProgressCallback& progress) {
  TransiogramEstimate estimate;
  estimate.lagWidth = lagWidth;
  estimate.classCount = grid.classCount;
  estimate.lagCount = prepareLagCount(grid, lagWidth);
  estimateTransiogramTables(grid, lagWidth, estimate.lagCount, tables, progress);
  return estimate;
}

void writeResultFilesInto(const std::string& folder, const TransiogramTables& tables,
                          const TransiogramEstimate& estimate) {
  // The list of open files outlives this call, so its length on entry marks the border: with 2
  // files open before and 5 after the writing, the loop takes index 2 three times and leaves the
  // first two open.
  const int32_t alreadyOpen = openFiles().size();
  // Closes the files this call opened, the first refusal thrown after all are closed.
  auto closeOwnFiles = [alreadyOpen]() {
    FailureReport firstFailure;
    bool failed = false;
    while (openFiles().size() > alreadyOpen) {
      OpenFile* file = openFiles().takeAt(alreadyOpen);
      try {
        file->closeFile();
      } catch (const FailureReport& report) {
        // Only the first failure is kept, and the loop goes on, so one refused close does not
        // leave the later files open.
        if (!failed) firstFailure = report;
        failed = true;
      }
    }
    if (failed) throw firstFailure;
  };
  try {
    writeResultFiles(tables, estimate.lagWidth, estimate.lagCount, estimate.classCount, folder);
  } catch (...) {
    try {
      closeOwnFiles();
    } catch (const FailureReport&) {
      // The failure that stopped the writing is the one to report.
    }
    // The inner handler has ended by now, so this throws the writing's own exception again with
    // its type unchanged.
    throw;
  }
  closeOwnFiles();
}

// The string takes its length from the formatter's return value, not from a terminating null in
// the buffer.
std::string failureReportText(const FailureReport& report) {
  char buffer[2048];
  return std::string(buffer, formatFailureReport(report, buffer, sizeof buffer));
}

const char* libraryVersion() noexcept { return VESCULAN_VERSION; }

}  // namespace vesculan
