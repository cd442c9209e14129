#include "input/sample_grid_reader.hpp"

#include <cstring>

#include "input/free_form_reader.hpp"
#include "model/failure_report.hpp"

namespace vesculan {
namespace {

bool gridSideInRange(int32_t side) { return side >= 1 && side <= kMaxGridSide; }

[[noreturn]] void refuse(Failure failure, const TextSource& source) {
  throw makeFailureReport(failure, FailureOperation::read, source.name());
}

void readHeader(SampleGrid& grid, FreeFormReader& reader, const TextSource& source) {
  grid.columnCount = 0;
  grid.rowCount = 0;
  grid.firstClass = 0;
  grid.lastClass = 0;
  grid.classCount = 0;

  reader.beginRead();
  reader.readInteger(grid.columnCount);
  reader.readInteger(grid.rowCount);
  reader.endRead();

  reader.beginRead();
  reader.readInteger(grid.firstClass);
  reader.readInteger(grid.lastClass);
  reader.endRead();

  if (!gridSideInRange(grid.columnCount) || !gridSideInRange(grid.rowCount)) {
    refuse(Failure::gridSideOutOfRange, source);
  }
  // In 64 bits: the difference of two 32-bit codes may not fit in 32.
  const int64_t classCount = static_cast<int64_t>(grid.lastClass) - grid.firstClass + 1;
  if (classCount < 1 || classCount > kMaxClasses) refuse(Failure::classCountOutOfRange, source);
  grid.classCount = static_cast<int32_t>(classCount);
}

void readRows(SampleGrid& grid, FreeFormReader& reader) {
  for (int32_t row = 1; row <= grid.rowCount; ++row) {
    int32_t* const cells = &grid.cell(1, row);
    std::memset(cells, 0, sizeof(int32_t) * static_cast<size_t>(grid.columnCount));
    reader.beginRead();
    for (int32_t column = 0; column < grid.columnCount; ++column) reader.readInteger(cells[column]);
    reader.endRead();
  }
}

bool codeOutOfRange(int32_t code) {
  return isValidCode(code) && (code < 1 || code > kMaxClasses);
}

bool gridHoldsCodeOutOfRange(const SampleGrid& grid) {
  for (int32_t row = 1; row <= grid.rowCount; ++row) {
    const int32_t* const cells = grid.rowCells(row);
    bool outOfRange = false;
    for (int32_t column = 0; column < grid.columnCount; ++column) {
      outOfRange |= codeOutOfRange(cells[column]);
    }
    if (outOfRange) return true;
  }
  return false;
}

}  // namespace

void readSampleGrid(SampleGrid& grid, TextSource& source) {
  FreeFormReader reader(source);
  readHeader(grid, reader, source);
  readRows(grid, reader);
  source.close();
  if (gridHoldsCodeOutOfRange(grid)) refuse(Failure::classCodeOutOfRange, source);
}

void readSampleGrid(SampleGrid& grid, const char* fileName) {
  TextSource source = TextSource::openFile(fileName);
  readSampleGrid(grid, source);
}

}  // namespace vesculan
