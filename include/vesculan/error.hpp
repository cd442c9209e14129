#pragma once
// The one exception type of the library: every failure is thrown as a vesculan::Error.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace vesculan {

// What failed, by name; the value is the failure's number. Numbers 6000..6999 form the
// general group. The arithmetic faults form a group of their own whose numbers reuse the
// general group's (6101 is both an invalid integer and an invalid floating-point
// operation): their members carry the number plus kArithmeticCodeOffset, so that every
// member is distinct. errorNumber() gives the four-digit number, isArithmetic() the group.
inline constexpr int32_t kArithmeticCodeOffset = 10000;

enum class ErrorCode : int32_t {
  // Integers in the input.
  integerOverflow = 6100,  // the integer does not fit in 32 bits
  invalidInteger = 6101,   // a character that is not allowed in an integer
  secondBaseMark = 6302,   // a second base mark (#) in one value
  invalidBase = 6303,      // a number base outside 2 to 36
  // Opening files and typed lines.
  consoleLineTooLong = 6407,    // a typed line of more than 130 characters
  tokenTooLong = 6408,          // a value longer than 259 characters
  openInvalidArgument = 6412,   // the file name or the way of opening it is not valid
  openAccessDenied = 6414,      // access to the file is denied (or the name is a folder)
  openFileExists = 6415,        // the file to be created already exists
  openNotFound = 6416,          // the file or a folder on its path does not exist
  openTooManyOpenFiles = 6417,  // the system allows no further open file
  openNoFreePlace = 6418,       // the console program has 61 files open already
  // Writing.
  writeDenied = 6421,  // the system refused the write
  diskFull = 6422,     // no space is left on the device
  // Reading.
  readFailed = 6500,           // the system failed to read
  endOfFile = 6501,            // end of file or of the typed input met while reading
  zeroRepeatCount = 6502,      // a repeat count of zero
  repeatAfterRepeat = 6503,    // a repeat count where a value was expected
  wrongKind = 6504,            // a value of the wrong kind where an integer was expected
  negativeRepeatCount = 6505,  // a negative repeat count
  // The input beyond the console program's limits.
  gridSideOutOfRange = 6601,    // columns or rows outside the allowed range
  classCountOutOfRange = 6602,  // a class range outside the allowed range
  classCodeOutOfRange = 6603,   // a cell code outside the allowed range
  lagWidthOutOfRange = 6604,    // a tolerance width outside 1 to 100
  lagCountOutOfRange = 6605,    // more than 3000 lags for the grid and width
  // The library's own failures.
  countVerificationFailed = 6606,  // the fast pair count failed its exactness check
  cancelled = 6607,                // the count was cancelled
  beyondBudget = 6608,             // the job needs more memory than its budget allows
  argumentOutOfRange = 6609,       // an argument is out of range
  gridOutOfRange = 6610,           // the grid is out of range
  beyondResultFiles = 6611,        // the results do not fit the result files
  resultsNotMergeable = 6612,      // results of different classes, width, lags or directions
  fitRefused = 6613,               // a model cannot be fitted to these transiograms
  resultFileMalformed = 6614,      // a result file is not in the console program's layout
  figureFailed = 6615,             // the figure cannot be drawn
  rasterUnreadable = 6616,         // the raster cannot be read
  rasterValuesNotClasses = 6617,   // the raster's values cannot be class codes
  modelInvalid = 6618,             // a spatial Markov model or its file is not valid
  conditioningInvalid = 6619,      // the conditioning cannot be kept
  outOfMemory = 6700,              // not enough memory
  // The arithmetic faults: the number plus kArithmeticCodeOffset.
  invalidOperationFault = kArithmeticCodeOffset + 6101,  // floating-point error: invalid
  divisionByZeroFault = kArithmeticCodeOffset + 6103,    // floating-point error: divide by zero
  overflowFault = kArithmeticCodeOffset + 6104,          // floating-point error: overflow
};

// Whether code is one of the arithmetic faults.
constexpr bool isArithmetic(ErrorCode code) noexcept {
  return static_cast<int32_t>(code) >= kArithmeticCodeOffset;
}

// The four-digit failure number of code (6101 for both invalidInteger and invalidOperation).
constexpr int32_t errorNumber(ErrorCode code) noexcept {
  const auto value = static_cast<int32_t>(code);
  return isArithmetic(code) ? value - kArithmeticCodeOffset : value;
}

// The fixed one-line text of code's failure, as Error::message() gives it.
const char* errorMessage(ErrorCode code) noexcept;
// The member's name as written here ("cancelled"); "" for a value that is no member.
const char* errorCodeName(ErrorCode code) noexcept;
// Every member, once each.
std::span<const ErrorCode> errorCodes() noexcept;

// The operation a failure met, as the console program's reports name it.
enum class ErrorOperation { none, open, read, write, close, math };

class Error : public std::runtime_error {
 public:
  // code: what failed; fileName: the file of a file operation; message: the failure's
  // fixed one-line text; detail: what went wrong in this case, with the values concerned
  // (what() gives it; empty: the message).
  Error(ErrorCode code, ErrorOperation operation, std::string fileName, std::string message,
        std::string detail = {});

  ErrorCode code() const noexcept { return code_; }
  // Whether the failure is an arithmetic fault (isArithmetic(code())).
  bool arithmetic() const noexcept { return isArithmetic(code_); }
  ErrorOperation operation() const noexcept { return operation_; }
  const std::string& fileName() const noexcept { return fileName_; }
  const std::string& message() const noexcept { return message_; }
  // What went wrong in this case, with the values concerned; empty where the message says all.
  const std::string& detail() const noexcept { return detail_; }
  // The place in a text file the failure concerns, from 1; 0 where none is known.
  int64_t line() const noexcept { return line_; }
  int64_t column() const noexcept { return column_; }
  Error& at(int64_t line, int64_t column) noexcept;

 private:
  ErrorCode code_;
  ErrorOperation operation_;
  std::string fileName_;
  std::string message_;
  std::string detail_;
  int64_t line_ = 0;
  int64_t column_ = 0;
};

}  // namespace vesculan
