/*
 * Writes the CR LF owed to a console line left open, reading the flag without changing it, and
 * passes typed blocks to checkTypedLine.
 */
#include "run/console_line.hpp"

#include "platform/raw_io.hpp"
#include "run/typed_line_rules.hpp"

namespace vesculan {

void ConsoleLine::writePendingConsoleLineEnd() const noexcept {
  if (consoleLineLeftOpen) platform::writeIgnoringResult(platform::kStandardOutput, "\r\n", 2);
}

void ConsoleLine::checkTypedBlock(const char* block, int32_t got, int32_t capacity,
                                  const std::string& sourceName) const {
  checkTypedLine(block, got, capacity, sourceName);
}

}  // namespace vesculan
