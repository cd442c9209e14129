#pragma once
// VesculanOmni as a library: read a categorical grid, estimate its omnidirectional
// experimental transiograms for a tolerance width, get the tables, write the result files.
//
// Failures are thrown as vesculan::FailureReport, the report the console program would
// print (failureReportText gives its bytes). Nothing here ends the process or prints.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "estimate/transiogram_estimation.hpp"
#include "model/failure_report.hpp"
#include "model/limits.hpp"
#include "model/sample_grid.hpp"
#include "model/transiogram_tables.hpp"

namespace vesculan {

// The grid and the tables are large fixed-capacity tables (about 36 MB and 60 MB): allocate
// them with these, zero-filled, never on the stack.
std::unique_ptr<SampleGrid> makeSampleGrid();
std::unique_ptr<TransiogramTables> makeTransiogramTables();

// Reads a sample grid in the free-form layout of "sampledata.txt" (sizes, class range,
// rows) from a file, or from text in memory (name is used in failure reports). The grid
// must be fresh from makeSampleGrid (cells left empty by the text stay 0).
void readSampleGridFile(SampleGrid& grid, const std::string& path);
void readSampleGridText(SampleGrid& grid, std::string_view text,
                        const std::string& name = "sampledata.txt");

// What an estimation was made for.
struct TransiogramEstimate {
  int32_t lagWidth = 0;
  int32_t lagCount = 0;    // lags 1..lagCount are reported
  int32_t classCount = 0;  // classes 1..classCount
};

// Estimates transiograms and class proportions of grid for a width of 1 to 100 cell widths
// into tables: tables.transitionProbability(i, j, L) for L in 1..lagCount,
// tables.classProportion(k), tables.pairCount(i, j, L). The same job in its two steps
// (prepareLagCount, then estimateTransiogramTables) is in estimate/transiogram_estimation.hpp.
// progress, when given, hears the share of the counting done (0 to 1) now and then; the
// ProgressIndicator of api/progress_indicator.hpp shows it as a line on a terminal.
TransiogramEstimate estimateTransiograms(const SampleGrid& grid, int32_t lagWidth,
                                         TransiogramTables& tables,
                                         const ProgressCallback& progress = {});

// Writes "VesculanOmni_1.txt" .. "VesculanOmni_4.txt" (as many as classCount needs) into
// folder, exactly as the console program does, and closes them all.
void writeResultFilesInto(const std::string& folder, const TransiogramTables& tables,
                          const TransiogramEstimate& estimate);

// The bytes the console program writes to standard error for a report.
std::string failureReportText(const FailureReport& report);

// "1.0.0".
const char* libraryVersion() noexcept;

}  // namespace vesculan
