#include "run/console_writer.hpp"
#include "run/standard_streams.hpp"

#include <new>


namespace vesculan {
namespace {

constexpr size_t kConsoleLineRoom = 256;

}  // namespace

ConsoleWriter::ConsoleWriter(ConsoleLine& console) : console_(console) {
  reserveLineRoom(kConsoleLineRoom, 0);
}

void ConsoleWriter::deliverLines(const ComposedLines& lines) {
  for (size_t index = 0; index < lines.lineCount(); ++index) {
    const std::string_view line = lines.line(index);
    // The line end of the line before, then the line from its second character on: one
    // write each, at once, so the user sees the line before answering a prompt.
    console_.writePendingConsoleLineEnd();
    if (line.size() > 1) {
      writeIgnoringFailure(kStandardOutput, line.substr(1));
    }
    console_.consoleLineLeftOpen = true;
  }
}

}  // namespace vesculan
