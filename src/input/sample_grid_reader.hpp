#pragma once
// Reads the sample grid file into a SampleGrid: read request 1 gives columnCount and
// rowCount, request 2 firstClass and lastClass, then one request per row gives the cells
// (1, r) .. (columnCount, r). classCount = lastClass - firstClass + 1.
//
// Refusals (thrown as FailureReport, operation READ, the file's name, so the report names
// the file at fault):
//   - right after the header, before any cell is stored: grid sides outside 1 to
//     kMaxGridSide (gridSideOutOfRange) and classCount outside 1 to kMaxClasses
//     (classCountOutOfRange);
//   - after the rows are read and the file is closed: a valid code (not 0, not kNoDataCode)
//     outside 1 to kMaxClasses (classCodeOutOfRange).
// The header fields and the cells of the rows read are set to 0 first, so a grid used
// before holds exactly this file's values afterwards (null values leave 0, no data).

#include "input/text_source.hpp"
#include "model/sample_grid.hpp"

namespace vesculan {

inline constexpr const char* kSampleFileName = "sampledata.txt";

// Opens fileName (read-write, else read-only, else write-only; a missing file is created
// empty), reads it and closes it.
void readSampleGrid(SampleGrid& grid, const char* fileName = kSampleFileName);

// Reads from a source the caller gives (bytes in memory, a descriptor), and closes it.
void readSampleGrid(SampleGrid& grid, TextSource& source);

}  // namespace vesculan
