/*
 * Ties each failure to its error code, the code's name and a message in one constant table, and
 * answers lookups and builds errors from its rows. Searches by Failure and by ErrorCode both walk
 * the table from the top and stop at the first match. They differ when nothing matches: the first
 * falls back on the top row, the second gives null, which its callers turn into an empty string.
 * Since errors take their message from the same rows, a message that is looked up and the one an
 * Error carries agree.
 */
#include "model/failure_report.hpp"

#include <array>
#include <iterator>
#include <utility>

namespace vesculan {
namespace {

// One row of the table. Both texts are string literals, so the pointers the lookups hand out stay
// valid for the whole run.
struct CatalogueEntry {
  Failure failure;
  ErrorCode code;
  const char* codeName;
  const char* message;
};

// An ErrorCode member and its name.
#define VESCULAN_CODE(member) ErrorCode::member, #member

// A new Failure needs a row here, and the compiler does not report a missing one. The order counts
// as well: errorCodes() lists the codes in it, and the top row is the fallback of
// entryFor(Failure). A code's name cannot be derived from its failure, since radixMark goes with
// secondBaseMark, countCancelled with cancelled and beyondMemoryBudget with beyondBudget. Limits
// quoted in the messages, such as 130, 259 or 3000, are plain text and do not follow the
// constants.
constexpr CatalogueEntry kCatalogue[] = {
    {Failure::openInvalidArgument, VESCULAN_CODE(openInvalidArgument),
     "the file name or the way of opening it is not valid"},
    {Failure::openAccessDenied, VESCULAN_CODE(openAccessDenied),
     "access to the file is denied (or the name is a folder)"},
    {Failure::openFileExists, VESCULAN_CODE(openFileExists),
     "the file to be created already exists"},
    {Failure::openNotFound, VESCULAN_CODE(openNotFound),
     "the file or a folder on its path does not exist"},
    {Failure::openTooManyOpenFiles, VESCULAN_CODE(openTooManyOpenFiles),
     "the system allows no further open file"},
    {Failure::openNoFreePlace, VESCULAN_CODE(openNoFreePlace), "61 files are open already"},
    {Failure::endOfFile, VESCULAN_CODE(endOfFile),
     "end of file or of the typed input met while reading"},
    {Failure::readFailed, VESCULAN_CODE(readFailed), "the system failed to read"},
    {Failure::invalidInteger, VESCULAN_CODE(invalidInteger),
     "a character that is not allowed in an integer"},
    {Failure::integerOverflow, VESCULAN_CODE(integerOverflow),
     "the integer does not fit in 32 bits"},
    {Failure::radixMark, VESCULAN_CODE(secondBaseMark), "a second base mark (#) in one value"},
    {Failure::invalidBase, VESCULAN_CODE(invalidBase), "a number base outside 2 to 36"},
    {Failure::zeroRepeatCount, VESCULAN_CODE(zeroRepeatCount), "a repeat count of zero"},
    {Failure::repeatAfterRepeat, VESCULAN_CODE(repeatAfterRepeat),
     "a repeat count where a value was expected"},
    {Failure::wrongKind, VESCULAN_CODE(wrongKind),
     "a value of the wrong kind where an integer was expected"},
    {Failure::consoleLineTooLong, VESCULAN_CODE(consoleLineTooLong),
     "the typed line is too long (at most 130 characters)"},
    {Failure::diskFull, VESCULAN_CODE(diskFull), "no space is left on the device"},
    {Failure::writeDenied, VESCULAN_CODE(writeDenied),
     "the system refused the write (access denied, locked region or device error)"},
    {Failure::outOfMemory, VESCULAN_CODE(outOfMemory), "not enough memory"},
    {Failure::invalidOperationFault, VESCULAN_CODE(invalidOperationFault),
     "floating-point error: invalid"},
    {Failure::divisionByZeroFault, VESCULAN_CODE(divisionByZeroFault),
     "floating-point error: divide by zero"},
    {Failure::overflowFault, VESCULAN_CODE(overflowFault), "floating-point error: overflow"},
    {Failure::tokenTooLong, VESCULAN_CODE(tokenTooLong), "a value longer than 259 characters"},
    {Failure::negativeRepeatCount, VESCULAN_CODE(negativeRepeatCount),
     "a negative repeat count (a count must be 1 or more)"},
    {Failure::gridSideOutOfRange, VESCULAN_CODE(gridSideOutOfRange),
     "the grid size is out of range: columns and rows must each be 1 to 3000"},
    {Failure::classCountOutOfRange, VESCULAN_CODE(classCountOutOfRange),
     "the class range is out of range: last - first + 1 must be 1 to 35"},
    {Failure::classCodeOutOfRange, VESCULAN_CODE(classCodeOutOfRange),
     "a cell code is out of range: codes must be 1 to 35, or 0 or -9999 for no data"},
    {Failure::lagWidthOutOfRange, VESCULAN_CODE(lagWidthOutOfRange),
     "the tolerance width is out of range: it must be 1 to 100"},
    {Failure::lagCountOutOfRange, VESCULAN_CODE(lagCountOutOfRange),
     "too many lags for this grid and width: at most 3000 (choose a larger width)"},
    {Failure::countVerificationFailed, VESCULAN_CODE(countVerificationFailed),
     "the fast pair count failed its exactness check; no result was written"},
    {Failure::countCancelled, VESCULAN_CODE(cancelled), "the count was cancelled"},
    {Failure::beyondMemoryBudget, VESCULAN_CODE(beyondBudget),
     "the job needs more memory than its budget allows"},
    {Failure::argumentOutOfRange, VESCULAN_CODE(argumentOutOfRange), "an argument is out of range"},
    {Failure::gridOutOfRange, VESCULAN_CODE(gridOutOfRange), "the grid is out of range"},
    {Failure::beyondResultFiles, VESCULAN_CODE(beyondResultFiles),
     "the results do not fit the result files (at most 35 classes and 3000 lags)"},
    {Failure::resultsNotMergeable, VESCULAN_CODE(resultsNotMergeable),
     "the results cannot be merged: their classes, width, lags or directions differ"},
    {Failure::fitRefused, VESCULAN_CODE(fitRefused),
     "a model cannot be fitted to these transiograms"},
    {Failure::resultFileMalformed, VESCULAN_CODE(resultFileMalformed),
     "a result file is not in the layout the console program writes"},
    {Failure::figureFailed, VESCULAN_CODE(figureFailed), "the figure cannot be drawn"},
    {Failure::rasterUnreadable, VESCULAN_CODE(rasterUnreadable), "the raster cannot be read"},
    {Failure::rasterValuesNotClasses, VESCULAN_CODE(rasterValuesNotClasses),
     "the raster's values cannot be class codes"},
    {Failure::modelInvalid, VESCULAN_CODE(modelInvalid), "the model is not valid"},
    {Failure::conditioningInvalid, VESCULAN_CODE(conditioningInvalid),
     "the conditioning cannot be kept"},
};

#undef VESCULAN_CODE

// Every member in the order of the catalogue.
constexpr auto kCodes = [] {
  // The array takes its size from the table, so a new row lengthens the list without an edit here.
  // It is filled at compile time.
  std::array<ErrorCode, std::size(kCatalogue)> codes{};
  for (size_t index = 0; index < codes.size(); ++index) codes[index] = kCatalogue[index].code;
  return codes;
}();

// Compares the failure field instead of using the enum value as an index, so the rows need not
// follow the order of the enum. The reference points into the constant table and stays valid.
const CatalogueEntry& entryFor(Failure failure) {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.failure == failure) return entry;
  }
  return kCatalogue[0];  // unreachable: every Failure has an entry
}

// A miss is an ordinary result here, because an ErrorCode can be cast from a number that no row
// has. Callers must test for null.
const CatalogueEntry* entryFor(ErrorCode code) noexcept {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

ErrorCode failureCode(Failure failure) { return entryFor(failure).code; }
// The group is not stored in the row but worked out from the code, so isArithmetic decides it.
FailureGroup failureGroup(Failure failure) {
  return isArithmetic(entryFor(failure).code) ? FailureGroup::arithmetic : FailureGroup::general;
}
// The number also comes from the code, through errorNumber, and has no column in the table.
int32_t failureNumber(Failure failure) { return errorNumber(entryFor(failure).code); }
const char* failureMessage(Failure failure) { return entryFor(failure).message; }

// An unknown code gives an empty string and not null, so the result can be printed or put into a
// std::string without a test.
const char* errorMessage(ErrorCode code) noexcept {
  const CatalogueEntry* entry = entryFor(code);
  return entry != nullptr ? entry->message : "";
}

// The name is spelled exactly like the ErrorCode member, because the macro makes both from one
// argument.
const char* errorCodeName(ErrorCode code) noexcept {
  const CatalogueEntry* entry = entryFor(code);
  return entry != nullptr ? entry->codeName : "";
}

// The span views a constant with static storage, so it may be kept for as long as the program
// runs.
std::span<const ErrorCode> errorCodes() noexcept { return kCodes; }

// An empty detail is allowed: what() then shows the row's message in its place.
Error makeFailureReport(Failure failure, ErrorOperation operation, std::string_view fileName,
                        std::string detail) {
  const CatalogueEntry& entry = entryFor(failure);
  // The operations none and math have no file, so a name given with them is dropped. With
  // openNotFound, open and "a.txt", what() begins with "a.txt: "; with outOfMemory, none and the
  // same name it is just "not enough memory".
  const bool fileOperation = operation != ErrorOperation::none && operation != ErrorOperation::math;
  // The name is copied into a string of its own, so the characters behind fileName need not
  // outlive this call.
  return Error(entry.code, operation, fileOperation ? std::string(fileName) : std::string(),
               entry.message, std::move(detail));
}

Error makeError(Failure failure, std::string detail) {
  return makeFailureReport(failure, ErrorOperation::none, {}, std::move(detail));
}

}  // namespace vesculan
