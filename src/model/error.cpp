#include "vesculan/error.hpp"

#include <utility>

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

}  // namespace

Error::Error(ErrorCode code, ErrorOperation operation, std::string fileName, std::string message,
             std::string detail)
    : std::runtime_error(describe(fileName, message, detail, 0, 0)),
      code_(code),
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

}  // namespace vesculan
