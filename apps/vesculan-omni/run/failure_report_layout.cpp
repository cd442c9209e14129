/*
 * Lays out an Error as lines ending in CR LF, in a buffer the caller supplies. The pieces go in
 * order through one ByteAppender: group letter and number, then the operation with its file name
 * if it has one, then the message. failureReportText wraps the same layout for callers that want a
 * string.
 */
#include "run/failure_report_layout.hpp"

#include <cstring>

namespace vesculan {
namespace {

// Bytes beyond the capacity are dropped without notice, and no closing zero is written, so the
// text is valid only together with its size.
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
      // A null pointer tells the caller that the operation has no file name to show.
      return nullptr;
  }
}

// The name with which a file was opened, less leading and trailing blanks.
void appendTrimmedName(ByteAppender& out, const std::string& name) noexcept {
  // Only blanks are trimmed. For a name of blanks alone, first reaches last and nothing is
  // appended.
  size_t first = 0;
  size_t last = name.size();
  while (first < last && name[first] == ' ') ++first;
  while (last > first && name[last - 1] == ' ') --last;
  out.append(name.data() + first, last - first);
}

}  // namespace

size_t formatFailureReport(const Error& error, char* buffer, size_t capacity) noexcept {
  ByteAppender out(buffer, capacity);
  out.append("\r\nrun-time error ");
  const char letter = error.arithmetic() ? kArithmeticGroupLetter : kGeneralGroupLetter;
  // The length is given because a single char has no closing zero for strlen to find.
  out.append(&letter, 1);
  char digits[4];
  int number = errorNumber(error.code());
  // Filled from the last digit backwards, which gives leading zeros: 61 becomes 0061.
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
    // A file operation with an empty message ends after the name, without a lone dash; the other
    // two forms write the dash in any case.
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

std::string failureReportText(const Error& error) {
  // A longer report is cut at 2048 bytes. The returned size sets the string's length, as the
  // buffer has no closing zero.
  char buffer[2048];
  return std::string(buffer, formatFailureReport(error, buffer, sizeof buffer));
}

}  // namespace vesculan
