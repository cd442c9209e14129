#include "run/console_writer.hpp"

#include "run/standard_streams.hpp"

namespace vesculan {

void ConsoleWriter::writeLine(std::string_view text) const noexcept {
  // The line end of the line before, then the line: one write each, at once, so the user
  // sees the line before answering a prompt.
  console_.writePendingConsoleLineEnd();
  if (!text.empty()) writeIgnoringFailure(kStandardOutput, text);
  console_.consoleLineLeftOpen = true;
}

}  // namespace vesculan
