#include "run/typed_line_rules.hpp"

#include "vesculan/error.hpp"

namespace vesculan {
namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kControlZ = 26;

[[noreturn]] void refuse(ErrorCode code, const std::string& sourceName) {
  throw Error(code, ErrorOperation::read, sourceName, errorMessage(code));
}

}  // namespace

void checkTypedLine(const char* block, int32_t got, int32_t capacity,
                    const std::string& sourceName) {
  if (got == capacity) {
    // A full block is a typed line of at most 130 characters only when it ends with the
    // console's CR LF; anything else is a longer line.
    if (block[got - 1] != kLineFeed || block[got - 2] != kCarriageReturn) {
      refuse(ErrorCode::consoleLineTooLong, sourceName);
    }
  }
  int32_t lineEnd = block[got - 1] == kLineFeed ? got - 1 : got;
  if (lineEnd > 0 && lineEnd < got && block[lineEnd - 1] == kCarriageReturn) --lineEnd;
  if (lineEnd > 0 && block[lineEnd - 1] == kControlZ) refuse(ErrorCode::endOfFile, sourceName);
}

}  // namespace vesculan
