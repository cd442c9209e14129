/*
 * Passes the console's two duties on to the stream and typed-line helpers. The open mark is only
 * read here, so each further call while it is set writes another CR LF.
 */
#include "run/console_line.hpp"

#include "run/standard_streams.hpp"
#include "run/typed_line_rules.hpp"

namespace vesculan {

void ConsoleLine::writePendingConsoleLineEnd() const noexcept {
  if (consoleLineLeftOpen) writeIgnoringFailure(kStandardOutput, "\r\n");
}

void ConsoleLine::checkTypedBlock(const char* block, int32_t got, int32_t capacity,
                                  const std::string& sourceName) const {
  checkTypedLine(block, got, capacity, sourceName);
}

}  // namespace vesculan
