/*
 * Builds a failure report in a fixed stack buffer and sends it to standard error, then settles the
 * exit status. The text passes through a bounded appender and nothing here allocates, so an
 * out-of-memory failure can be reported the same way. The shared flag runEnding decides whether
 * the open files still have to be closed after the write.
 */
#include "run/failure_reporting.hpp"

#include <cstring>

#include "platform/raw_io.hpp"
#include "run/end_of_run.hpp"

namespace vesculan {
namespace {

// Appends bytes to a buffer it does not own. Once size_ reaches capacity_ further bytes are
// dropped silently, so a long report is cut at its end and size() stays a valid length to write.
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

// Gives nullptr for an operation that names no file; formatFailureReport takes that as the sign to
// leave out the file name part.
const char* operationOpening(FailureOperation operation) noexcept {
  switch (operation) {
    case FailureOperation::open:
      return ": OPEN(";
    case FailureOperation::read:
      return ": READ(";
    case FailureOperation::write:
      return ": WRITE(";
    case FailureOperation::close:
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

size_t formatFailureReport(const FailureReport& report, char* buffer, size_t capacity) noexcept {
  ByteAppender out(buffer, capacity);
  out.append("\r\nrun-time error ");
  const char letter =
      report.group == FailureGroup::arithmetic ? kArithmeticGroupLetter : kGeneralGroupLetter;
  // A single char has no terminating NUL, so the overload with a length is needed.
  out.append(&letter, 1);
  char digits[4];
  int32_t number = report.number;
  // Filled from the last digit back, which keeps leading zeros: 66 gives 6, 6, 0, 0 from right to
  // left, so "0066".
  for (int index = 3; index >= 0; --index) {
    digits[index] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  out.append(digits, 4);
  if (const char* opening = operationOpening(report.operation)) {
    out.append(opening);
    appendTrimmedName(out, report.fileName);
    out.append(")\r\n");
    // After a file name the dash appears only with a message; the other two branches write it in
    // any case.
    if (!report.message.empty()) out.append("- ");
  } else if (report.operation == FailureOperation::math) {
    out.append(": MATH\r\n- ");
  } else {
    out.append("\r\n- ");
  }
  out.append(report.message.data(), report.message.size());
  out.append("\r\n");
  return out.size();
}

int reportFailure(const FailureReport& report) noexcept {
  char buffer[1024];
  const size_t length = formatFailureReport(report, buffer, sizeof buffer);
  platform::writeIgnoringResult(platform::kStandardError, buffer, length);
  // When the closing of the files is itself what failed, closing must not be started again from
  // here.
  if (runEnding) return 1;
  return closeOpenFiles(1);
}

}  // namespace vesculan
