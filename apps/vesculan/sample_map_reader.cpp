/*
 * Reads a sample file into a LoadedMap, from its path or from bytes already in memory. The library
 * does the reading; this code then checks the codes against the class range, turns the extra
 * no-data code into 0 and lists the classes. When something is wrong, the text is walked a second
 * time to find the value at fault, so the cost of locating it falls on failures only. If no such
 * value is found, the report names just the file.
 */
#include "sample_map_reader.hpp"

#include <cstdint>
#include <vector>

#include "cli_failure.hpp"
#include "sample_value_locator.hpp"
#include "vesculan/error.hpp"
#include "vesculan/files.hpp"
#include "vesculan/grid.hpp"

namespace vesculan::cli {
namespace {

bool isFailure(const Error& error, ErrorCode code) {
  return error.code() == code;
}

// Gives the prefix "path:line:column: ", for example "map.txt:3:7: ".
std::string placed(const std::string& path, const OffendingValue& value) {
  return path + ":" + std::to_string(value.line) + ":" + std::to_string(value.column) + ": ";
}

std::string describeOffence(const std::string& path, const OffendingValue& value) {
  if (value.offence == ValueOffence::notAnInteger) {
    // A bad value among the first four numbers gets a longer message, as the file may not be a
    // sample file at all.
    if (value.inHeader) {
      return placed(path, value) + "'" + value.text +
             "' is not an integer; a sample file begins with its columns and rows, then its "
             "first and last class code";
    }
    return placed(path, value) + "'" + value.text + "' is not an integer class code";
  }
  return placed(path, value) + "class code " + std::to_string(value.code) +
         " is outside the file's class range 1.." + std::to_string(value.classCount) +
         "; correct the code or the range, or mark no data with 0 or -9999";
}

// The file read once more, on a failure only (or its bytes read already).
std::optional<OffendingValue> locateOffendingValue(const std::string& path,
                                                   const std::string* bytes) {
  if (bytes != nullptr) return findOffendingValue(*bytes);
  const WholeFileContent content = readWholeFile(path, SIZE_MAX);
  // If the second reading fails, the caller falls back on a report without a position, and the
  // first failure is not hidden.
  if (content.outcome != WholeFileOutcome::read) return std::nullopt;
  return findOffendingValue(content.bytes);
}

// The library's report, which names the file where the failure concerns it.
CliFailure naming(const std::string& path, const Error& error) {
  // The message is left as it is when the error carries a file name, and gets the path in front
  // otherwise.
  if (!error.fileName().empty()) return CliFailure(error.what());
  return CliFailure(path + ": " + error.what());
}

// The report for a failure of the reader: at the value at fault when one can be found.
CliFailure describeReadFailure(const std::string& path, const Error& error,
                               const std::string* bytes) {
  // The cases run from the particular to the general. Open failures, an early end of file and
  // sizes out of range have reports of their own and never start the search for a value.
  if (error.operation() == ErrorOperation::open) {
    return CliFailure("cannot open '" + path + "': " + error.message() +
                      "; check the name and the permissions");
  }
  if (isFailure(error, ErrorCode::endOfFile)) {
    return CliFailure(path +
                      ": the file ends before all the cells its first line announces; "
                      "check its columns and rows");
  }
  if (isFailure(error, ErrorCode::gridSideOutOfRange) ||
      isFailure(error, ErrorCode::classCountOutOfRange)) {
    return naming(path, error);
  }
  // A readFailed error is left out, because searching the text for a bad value is meant for errors
  // in its content.
  if (error.operation() == ErrorOperation::read && !isFailure(error, ErrorCode::readFailed)) {
    if (const std::optional<OffendingValue> value = locateOffendingValue(path, bytes)) {
      return CliFailure(describeOffence(path, *value));
    }
  }
  return naming(path, error);
}

}  // namespace

LoadedMap readSampleMap(const std::string& path, std::optional<double> noData,
                        const std::string* bytes) {
  try {
    Grid grid = bytes != nullptr ? readSampleText(*bytes, path) : readSampleFile(path);
    const int classCount = grid.classCount();
    bool outsideRange = false;
    for (const int32_t code : grid.cells()) {
      // Cells without data are passed over. This check runs before noData is applied, so a noData
      // code above the class range is refused here as well.
      if (holdsData(code) && code > classCount) {
        outsideRange = true;
        break;
      }
    }
    if (outsideRange) {
      if (const std::optional<OffendingValue> value = locateOffendingValue(path, bytes)) {
        throw CliFailure(describeOffence(path, *value));
      }
      throw CliFailure(path + ": a class code lies above the class range 1.." +
                       std::to_string(classCount) + "; correct the code or the range");
    }
    if (noData) {
      std::vector<int32_t> cells(grid.cells().begin(), grid.cells().end());
      for (int32_t& code : cells) {
        // Compared as doubles, so a noData of 2.5 matches no cell, while 7 turns every cell of
        // code 7 into 0.
        if (static_cast<double>(code) == *noData) code = 0;
      }
      // The class count is kept, so a class whose code was declared no data stays in the list with
      // no cells.
      grid = Grid::fromCells(grid.columns(), grid.rows(), classCount, cells);
    }
    // The cell size and unit stay empty for a sample file.
    LoadedMap map{std::move(grid), {}, std::nullopt, std::nullopt, "sample"};
    for (int code = 1; code <= classCount; ++code) {
      // The classes have no names here, and each one's value is its own code.
      map.classes.push_back({code, static_cast<double>(code), std::nullopt});
    }
    return map;
  } catch (const Error& error) {
    throw describeReadFailure(path, error, bytes);
  }
}

}  // namespace vesculan::cli
