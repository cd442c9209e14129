#include <cstring>
#include <utility>

#include "model/failure_report.hpp"
#include "vesculan/error.hpp"

namespace vesculan {
namespace {

// The text what() gives: the file, where known its line and column, then the detail or the
// message.
std::string describe(const std::string& fileName, const std::string& message,
                     const std::string& detail, int64_t line, int64_t column) {
  std::string text;
  if (!fileName.empty()) {
    text = fileName;
    if (line > 0) text.append(":").append(std::to_string(line));
    if (line > 0 && column > 0) text.append(":").append(std::to_string(column));
    text.append(": ");
  }
  text += detail.empty() ? message : detail;
  return text;
}

class ByteAppender {
 public:
  ByteAppender(char* buffer, size_t capacity) noexcept : buffer_(buffer), capacity_(capacity) {}
  void append(const char* text, size_t length) noexcept {
    for (size_t index = 0; index < length && size_ < capacity_; ++index) {
      buffer_[size_++] = text[index];
    }
  }
  void append(const char* text) noexcept { append(text, std::strlen(text)); }
  size_t size() const noexcept { return size_; }

 private:
  char* buffer_;
  size_t capacity_;
  size_t size_ = 0;
};

const char* operationOpening(ErrorOperation operation) noexcept {
  switch (operation) {
    case ErrorOperation::open:
      return ": OPEN(";
    case ErrorOperation::read:
      return ": READ(";
    case ErrorOperation::write:
      return ": WRITE(";
    case ErrorOperation::close:
      return ": CLOSE(";
    default:
      return nullptr;
  }
}

// The name with which a file was opened, less leading and trailing blanks.
void appendTrimmedName(ByteAppender& out, const std::string& name) noexcept {
  size_t first = 0;
  size_t last = name.size();
  while (first < last && name[first] == ' ') ++first;
  while (last > first && name[last - 1] == ' ') --last;
  out.append(name.data() + first, last - first);
}

}  // namespace

Error::Error(int code, bool arithmetic, ErrorOperation operation, std::string fileName,
             std::string message, std::string detail)
    : std::runtime_error(describe(fileName, message, detail, 0, 0)),
      code_(code),
      arithmetic_(arithmetic),
      operation_(operation),
      fileName_(std::move(fileName)),
      message_(std::move(message)),
      detail_(std::move(detail)) {}

Error& Error::at(int64_t line, int64_t column) noexcept {
  line_ = line;
  column_ = column;
  try {
    static_cast<std::runtime_error&>(*this) =
        std::runtime_error(describe(fileName_, message_, detail_, line, column));
  } catch (...) {
    // Without memory for the longer text, what() keeps the one without the place.
  }
  return *this;
}

std::string Error::report() const {
  char buffer[2048];
  return std::string(buffer, formatFailureReport(*this, buffer, sizeof buffer));
}

size_t formatFailureReport(const Error& error, char* buffer, size_t capacity) noexcept {
  ByteAppender out(buffer, capacity);
  out.append("\r\nrun-time error ");
  const char letter = error.arithmetic() ? kArithmeticGroupLetter : kGeneralGroupLetter;
  out.append(&letter, 1);
  char digits[4];
  int number = error.code();
  for (int index = 3; index >= 0; --index) {
    digits[index] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  out.append(digits, 4);
  const std::string& message = error.message();
  if (const char* opening = operationOpening(error.operation())) {
    out.append(opening);
    appendTrimmedName(out, error.fileName());
    out.append(")\r\n");
    if (!message.empty()) out.append("- ");
  } else if (error.operation() == ErrorOperation::math) {
    out.append(": MATH\r\n- ");
  } else {
    out.append("\r\n- ");
  }
  out.append(message.data(), message.size());
  out.append("\r\n");
  return out.size();
}

}  // namespace vesculan
