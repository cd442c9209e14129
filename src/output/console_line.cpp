/*
 * Holds the shared open-line mark and ends an open line, ignoring write errors.
 */
#include "output/console_line.hpp"

#include "platform/raw_io.hpp"

namespace vesculan {

bool consoleLineLeftOpen = false;

void writePendingConsoleLineEnd() noexcept {
  if (consoleLineLeftOpen) platform::writeIgnoringResult(platform::kStandardOutput, "\r\n", 2);
}

}  // namespace vesculan
