#pragma once
// The one exception type of the library: every failure is thrown as a vesculan::Error.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vesculan {

// The operation a failure met, as the console program's reports name it.
enum class ErrorOperation { none, open, read, write, close, math };

class Error : public std::runtime_error {
 public:
  // code: the failure number (6000..6999); arithmetic: the arithmetic group (the same number
  // can stand in both groups); fileName: the file of a file operation; message: the failure's
  // fixed one-line text; detail: what went wrong in this case, with the values concerned
  // (what() gives it; empty: the message).
  Error(int code, bool arithmetic, ErrorOperation operation, std::string fileName,
        std::string message, std::string detail = {});

  int code() const noexcept { return code_; }
  bool arithmetic() const noexcept { return arithmetic_; }
  ErrorOperation operation() const noexcept { return operation_; }
  const std::string& fileName() const noexcept { return fileName_; }
  const std::string& message() const noexcept { return message_; }
  // What went wrong in this case, with the values concerned; empty where the message says all.
  const std::string& detail() const noexcept { return detail_; }
  // The place in a text file the failure concerns, from 1; 0 where none is known.
  int64_t line() const noexcept { return line_; }
  int64_t column() const noexcept { return column_; }
  Error& at(int64_t line, int64_t column) noexcept;

  // The exact bytes the console program writes to standard error for this failure.
  std::string report() const;

 private:
  int code_;
  bool arithmetic_;
  ErrorOperation operation_;
  std::string fileName_;
  std::string message_;
  std::string detail_;
  int64_t line_ = 0;
  int64_t column_ = 0;
};

}  // namespace vesculan
