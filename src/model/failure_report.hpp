#pragma once
// The catalogue of failures: each failure the library or the console program can report, by
// name, with its group, number and fixed message. A failing step throws the vesculan::Error
// made here; only the console program writes it out and ends the process.

#include <cstdint>
#include <string>
#include <string_view>

#include "vesculan/error.hpp"

namespace vesculan {

enum class FailureGroup { general, arithmetic };

// Every failure, by the name the library's code uses; each stands for one ErrorCode.
enum class Failure {
  openInvalidArgument,
  openAccessDenied,
  openFileExists,
  openNotFound,
  openTooManyOpenFiles,
  openNoFreePlace,
  endOfFile,
  readFailed,
  invalidInteger,
  integerOverflow,
  radixMark,
  invalidBase,
  zeroRepeatCount,
  repeatAfterRepeat,
  wrongKind,
  consoleLineTooLong,
  diskFull,
  writeDenied,
  outOfMemory,
  invalidOperationFault,
  divisionByZeroFault,
  overflowFault,
  // Refusals of input beyond the console program's limits.
  tokenTooLong,
  negativeRepeatCount,
  gridSideOutOfRange,
  classCountOutOfRange,
  classCodeOutOfRange,
  lagWidthOutOfRange,
  lagCountOutOfRange,
  countVerificationFailed,
  // The library's own failures.
  countCancelled,
  beyondMemoryBudget,
  argumentOutOfRange,
  gridOutOfRange,
  beyondResultFiles,
  resultsNotMergeable,
  fitRefused,
  resultFileMalformed,
  figureFailed,
  rasterUnreadable,
  rasterValuesNotClasses,
  modelInvalid,
  conditioningInvalid,
};

// The error for a catalogue failure; fileName is kept for file operations only. detail, when
// given, says what went wrong in this case (Error::what()).
Error makeFailureReport(Failure failure, ErrorOperation operation, std::string_view fileName = {},
                        std::string detail = {});
// A failure outside any file operation, with what went wrong.
Error makeError(Failure failure, std::string detail = {});

// Catalogue entries, for the documentation and tests.
ErrorCode failureCode(Failure failure);
FailureGroup failureGroup(Failure failure);
int32_t failureNumber(Failure failure);
const char* failureMessage(Failure failure);

// The name under which standard input and standard output appear in reports.
inline constexpr const char* kConsoleName = "CON";

}  // namespace vesculan
