#pragma once
// What a failing step hands back to the run: which failure of the catalogue it met, the
// operation that failed and, for file operations, the file's name. Library code throws it;
// only the run writes it out and ends the process.

#include <cstdint>
#include <string>
#include <string_view>

namespace vesculan {

enum class FailureGroup { general, arithmetic };

enum class FailureOperation { none, open, read, write, close, math };

// Every failure the program can report, by name.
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
  // Refusals of input beyond the program's limits.
  tokenTooLong,
  negativeRepeatCount,
  gridSideOutOfRange,
  classCountOutOfRange,
  classCodeOutOfRange,
  lagWidthOutOfRange,
  lagCountOutOfRange,
  countVerificationFailed,
};

struct FailureReport {
  FailureGroup group = FailureGroup::general;
  int32_t number = 0;  // 6000..6999, written as four digits
  FailureOperation operation = FailureOperation::none;
  std::string fileName;  // for open, read, write and close only
  std::string message;
};

// The report for a catalogue failure; fileName is used for file operations only.
FailureReport makeFailureReport(Failure failure, FailureOperation operation,
                                std::string_view fileName = {});

// Catalogue entries, for the documentation and tests.
FailureGroup failureGroup(Failure failure);
int32_t failureNumber(Failure failure);
const char* failureMessage(Failure failure);

// The capital letter that marks a report's group.
inline constexpr char kGeneralGroupLetter = 'F';
inline constexpr char kArithmeticGroupLetter = 'M';

// The name under which standard input and standard output appear in reports.
inline constexpr const char* kConsoleName = "CON";

}  // namespace vesculan
