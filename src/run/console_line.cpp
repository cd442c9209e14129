#include "run/console_line.hpp"

#include "platform/raw_io.hpp"

namespace vesculan {

void ConsoleLine::writePendingConsoleLineEnd() const noexcept {
  if (consoleLineLeftOpen) platform::writeIgnoringResult(platform::kStandardOutput, "\r\n", 2);
}

}  // namespace vesculan
