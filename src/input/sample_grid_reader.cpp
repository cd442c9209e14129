/*
 * Turns free-form sample text into a Grid. readSampleFile and readSampleText open a TextSource and
 * choose the limits; readSampleGrid then reads the header, reads the rows, closes the source,
 * checks the codes and hands the cells to GridBuilder. One FreeFormReader serves header and rows,
 * so both move through the same source. The header must be checked before the rows are read,
 * because its sides size the cell storage.
 */
#include "input/sample_grid_reader.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "input/free_form_reader.hpp"
#include "model/failure_report.hpp"
#include "model/grid_builder.hpp"

namespace vesculan {
namespace {

// Cells reserved at once for a grid that the header announces; a larger grid grows by rows.
constexpr size_t kCellsReservedAtOnce = size_t{3000} * 3000;

// The zeros are what null values leave behind: a missing side stays 0 and is refused, while a
// class request holding only a slash gives 0 - 0 + 1 = 1 class.
struct SampleHeader {
  int32_t columnCount = 0;
  int32_t rowCount = 0;
  int32_t firstClass = 0;
  int32_t lastClass = 0;
  int32_t classCount = 0;
};

[[noreturn]] void refuse(Failure failure, const TextSource& source, std::string detail = {}) {
  throw makeFailureReport(failure, ErrorOperation::read, source.name(), std::move(detail));
}

SampleHeader readHeader(FreeFormReader& reader, const TextSource& source,
                        const SampleGridLimits& limits) {
  SampleHeader header;
  reader.beginRead();
  reader.readInteger(header.columnCount);
  reader.readInteger(header.rowCount);
  // Whatever follows on the line is dropped here, so "4 3 extra" still gives 4 columns and 3 rows.
  reader.endRead();

  reader.beginRead();
  reader.readInteger(header.firstClass);
  reader.readInteger(header.lastClass);
  reader.endRead();

  auto sideInRange = [&](int32_t side) { return side >= 1 && side <= limits.maxSide; };
  if (!sideInRange(header.columnCount) || !sideInRange(header.rowCount)) {
    refuse(Failure::gridSideOutOfRange, source,
           limits.describeLimits
               ? "a grid of " + std::to_string(header.columnCount) + " x " +
                     std::to_string(header.rowCount) +
                     " cells: columns and rows must each be 1 to " + std::to_string(limits.maxSide)
               : std::string());
  }
  // In 64 bits: the difference of two 32-bit codes may not fit in 32.
  const int64_t classCount = static_cast<int64_t>(header.lastClass) - header.firstClass + 1;
  // Passing both bounds also means that the count fits the int32_t it is narrowed to below.
  if (classCount < 1 || classCount > limits.maxClasses) {
    refuse(Failure::classCountOutOfRange, source,
           limits.describeLimits ? "a class range of " + std::to_string(classCount) +
                                       " classes: it must hold 1 to " +
                                       std::to_string(limits.maxClasses)
                                 : std::string());
  }
  header.classCount = static_cast<int32_t>(classCount);
  return header;
}

std::vector<int32_t> readRows(FreeFormReader& reader, const SampleHeader& header) {
  const size_t columns = static_cast<size_t>(header.columnCount);
  std::vector<int32_t> cells;
  // An announced 32768 x 32768 grid would take 4 GiB; at most 9,000,000 cells, 36 MB, are reserved
  // before any row has been read.
  cells.reserve(std::min(kCellsReservedAtOnce, columns * static_cast<size_t>(header.rowCount)));
  for (int32_t row = 1; row <= header.rowCount; ++row) {
    cells.resize(cells.size() + columns, 0);
    // Taken anew for each row, because resize may have moved the cells.
    int32_t* const rowCells = cells.data() + cells.size() - columns;
    reader.beginRead();
    for (size_t column = 0; column < columns; ++column) reader.readInteger(rowCells[column]);
    reader.endRead();
  }
  return cells;
}

// The first cell whose valid code lies outside 1..maxCode, or cells.size().
size_t findCodeOutOfRange(const std::vector<int32_t>& cells, int32_t maxCode) {
  for (size_t index = 0; index < cells.size(); ++index) {
    const int32_t code = cells[index];
    // With the library's maxCode of INT32_MAX only the lower bound can refuse a code, such as -5.
    if (holdsData(code) && (code < 1 || code > maxCode)) return index;
  }
  return cells.size();
}

}  // namespace

Grid readSampleGrid(TextSource& source, const SampleGridLimits& limits) {
  FreeFormReader reader(source);
  const SampleHeader header = readHeader(reader, source, limits);
  std::vector<int32_t> cells = readRows(reader, header);
  // Closed before the codes are checked, so a refusal below leaves with the file already released.
  // The source's name stays usable for the report, since close does not touch it.
  source.close();
  const size_t outOfRange = findCodeOutOfRange(cells, limits.maxCode);
  if (outOfRange != cells.size()) {
    // Cells are stored row by row and reported from 1: with 4 columns, index 6 is cell (3, 2).
    const size_t columns = static_cast<size_t>(header.columnCount);
    refuse(Failure::classCodeOutOfRange, source,
           limits.describeLimits
               ? "the code " + std::to_string(cells[outOfRange]) + " of cell (" +
                     std::to_string(outOfRange % columns + 1) + ", " +
                     std::to_string(outOfRange / columns + 1) +
                     "): codes are 1 and up, or 0 or -9999 for no data"
               : std::string());
  }
  return GridBuilder::adopt(header.columnCount, header.rowCount, header.classCount,
                            std::move(cells));
}

Grid readSampleFile(const std::filesystem::path& file) { return readSampleFile(file, {}); }

Grid readSampleFile(const std::filesystem::path& file, const SampleFileOptions& options) {
  const std::string name = file.string();
  // Under console rules a missing file may be created empty; the first read then finds no data and
  // the call ends in the end-of-file failure rather than an open failure.
  if (options.consoleRules) {
    TextSource source = TextSource::openFile(name.c_str(), options.openFiles);
    return readSampleGrid(source, kConsoleGridLimits);
  }
  // The library only reads: a missing file is not created.
  TextSource source = TextSource::openForReading(name, options.openFiles);
  return readSampleGrid(source, kLibraryGridLimits);
}

Grid readSampleText(std::string_view text, std::string_view name) {
  // The text is read where it lies, but only until this call returns; the name is copied.
  TextSource source = TextSource::fromBytes(text, std::string(name));
  return readSampleGrid(source, kLibraryGridLimits);
}

}  // namespace vesculan
