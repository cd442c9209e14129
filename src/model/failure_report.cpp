#include "model/failure_report.hpp"

#include <utility>

namespace vesculan {
namespace {

struct CatalogueEntry {
  Failure failure;
  FailureGroup group;
  int32_t number;
  const char* message;
};

constexpr CatalogueEntry kCatalogue[] = {
    {Failure::openInvalidArgument, FailureGroup::general, 6412,
     "the file name or the way of opening it is not valid"},
    {Failure::openAccessDenied, FailureGroup::general, 6414,
     "access to the file is denied (or the name is a folder)"},
    {Failure::openFileExists, FailureGroup::general, 6415, "the file to be created already exists"},
    {Failure::openNotFound, FailureGroup::general, 6416,
     "the file or a folder on its path does not exist"},
    {Failure::openTooManyOpenFiles, FailureGroup::general, 6417,
     "the system allows no further open file"},
    {Failure::openNoFreePlace, FailureGroup::general, 6418, "61 files are open already"},
    {Failure::endOfFile, FailureGroup::general, 6501,
     "end of file or of the typed input met while reading"},
    {Failure::readFailed, FailureGroup::general, 6500, "the system failed to read"},
    {Failure::invalidInteger, FailureGroup::general, 6101,
     "a character that is not allowed in an integer"},
    {Failure::integerOverflow, FailureGroup::general, 6100,
     "the integer does not fit in 32 bits"},
    {Failure::radixMark, FailureGroup::general, 6302, "a second base mark (#) in one value"},
    {Failure::invalidBase, FailureGroup::general, 6303, "a number base outside 2 to 36"},
    {Failure::zeroRepeatCount, FailureGroup::general, 6502, "a repeat count of zero"},
    {Failure::repeatAfterRepeat, FailureGroup::general, 6503,
     "a repeat count where a value was expected"},
    {Failure::wrongKind, FailureGroup::general, 6504,
     "a value of the wrong kind where an integer was expected"},
    {Failure::consoleLineTooLong, FailureGroup::general, 6407,
     "the typed line is too long (at most 130 characters)"},
    {Failure::diskFull, FailureGroup::general, 6422, "no space is left on the device"},
    {Failure::writeDenied, FailureGroup::general, 6421,
     "the system refused the write (access denied, locked region or device error)"},
    {Failure::outOfMemory, FailureGroup::general, 6700, "not enough memory"},
    {Failure::invalidOperationFault, FailureGroup::arithmetic, 6101,
     "floating-point error: invalid"},
    {Failure::divisionByZeroFault, FailureGroup::arithmetic, 6103,
     "floating-point error: divide by zero"},
    {Failure::overflowFault, FailureGroup::arithmetic, 6104, "floating-point error: overflow"},
    {Failure::tokenTooLong, FailureGroup::general, 6408,
     "a value longer than 259 characters"},
    {Failure::negativeRepeatCount, FailureGroup::general, 6505,
     "a negative repeat count (a count must be 1 or more)"},
    {Failure::gridSideOutOfRange, FailureGroup::general, 6601,
     "the grid size is out of range: columns and rows must each be 1 to 3000"},
    {Failure::classCountOutOfRange, FailureGroup::general, 6602,
     "the class range is out of range: last - first + 1 must be 1 to 35"},
    {Failure::classCodeOutOfRange, FailureGroup::general, 6603,
     "a cell code is out of range: codes must be 1 to 35, or 0 or -9999 for no data"},
    {Failure::lagWidthOutOfRange, FailureGroup::general, 6604,
     "the tolerance width is out of range: it must be 1 to 100"},
    {Failure::lagCountOutOfRange, FailureGroup::general, 6605,
     "too many lags for this grid and width: at most 3000 (choose a larger width)"},
    {Failure::countVerificationFailed, FailureGroup::general, 6606,
     "the fast pair count failed its exactness check; no result was written"},
    {Failure::countCancelled, FailureGroup::general, 6607, "the count was cancelled"},
    {Failure::beyondMemoryBudget, FailureGroup::general, 6608,
     "the job needs more memory than its budget allows"},
    {Failure::argumentOutOfRange, FailureGroup::general, 6609, "an argument is out of range"},
    {Failure::gridOutOfRange, FailureGroup::general, 6610, "the grid is out of range"},
    {Failure::beyondResultFiles, FailureGroup::general, 6611,
     "the results do not fit the result files (at most 35 classes and 3000 lags)"},
    {Failure::resultsNotMergeable, FailureGroup::general, 6612,
     "the results cannot be merged: their classes, width, lags or directions differ"},
    {Failure::fitRefused, FailureGroup::general, 6613, "a model cannot be fitted to these transiograms"},
    {Failure::resultFileMalformed, FailureGroup::general, 6614,
     "a result file is not in the layout the console program writes"},
    {Failure::figureFailed, FailureGroup::general, 6615, "the figure cannot be drawn"},
    {Failure::rasterUnreadable, FailureGroup::general, 6616, "the raster cannot be read"},
    {Failure::rasterValuesNotClasses, FailureGroup::general, 6617,
     "the raster's values cannot be class codes"},
};

const CatalogueEntry& entryFor(Failure failure) {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.failure == failure) return entry;
  }
  return kCatalogue[0];  // unreachable: every Failure has an entry
}

}  // namespace

FailureGroup failureGroup(Failure failure) { return entryFor(failure).group; }
int32_t failureNumber(Failure failure) { return entryFor(failure).number; }
const char* failureMessage(Failure failure) { return entryFor(failure).message; }

Error makeFailureReport(Failure failure, ErrorOperation operation, std::string_view fileName,
                        std::string detail) {
  const CatalogueEntry& entry = entryFor(failure);
  const bool fileOperation = operation != ErrorOperation::none && operation != ErrorOperation::math;
  return Error(entry.number, entry.group == FailureGroup::arithmetic, operation,
               fileOperation ? std::string(fileName) : std::string(), entry.message,
               std::move(detail));
}

Error makeError(Failure failure, std::string detail) {
  return makeFailureReport(failure, ErrorOperation::none, {}, std::move(detail));
}

}  // namespace vesculan
