#pragma once
// The catalogue of failures: each failure the library or the console program can report, by
// name, with its group, number and fixed message. A failing step throws the vesculan::Error
// made here; only the console program writes it out and ends the process.

#include <cstdint>
#include <string>
#include <string_view>

#include "vesculan/error.hpp"

namespace vesculan {

// What a failing step hands back, as the console program's reports show it.
using FailureReport = Error;
using FailureOperation = ErrorOperation;

enum class FailureGroup { general, arithmetic };

// Every failure, by name.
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
};

// The error for a catalogue failure; fileName is kept for file operations only. detail, when
// given, says what went wrong in this case (Error::what()).
Error makeFailureReport(Failure failure, ErrorOperation operation, std::string_view fileName = {},
                        std::string detail = {});
// A failure outside any file operation, with what went wrong.
Error makeError(Failure failure, std::string detail = {});

// Catalogue entries, for the documentation and tests.
FailureGroup failureGroup(Failure failure);
int32_t failureNumber(Failure failure);
const char* failureMessage(Failure failure);

// The capital letter that marks a report's group.
inline constexpr char kGeneralGroupLetter = 'F';
inline constexpr char kArithmeticGroupLetter = 'M';

// The name under which standard input and standard output appear in reports.
inline constexpr const char* kConsoleName = "CON";

// The bytes of a report: CR LF, "run-time error ", the group letter, the four-digit number,
// the operation part, the message and a final CR LF. Returns the byte count written into
// buffer (cut at capacity). Allocates nothing.
size_t formatFailureReport(const Error& error, char* buffer, size_t capacity) noexcept;

}  // namespace vesculan
