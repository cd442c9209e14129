// A stand-in for the program's console dialogue, for the terminal tests of the reader: it
// leaves the prompt line open, reads one integer in one read request from standard input
// (readStandardInputInteger) and shows the outcome as "[value=V open=M]" or "[failure=N READ(NAME) open=M]", where M
// tells whether the console line is still marked as left open.

#include <cstdio>
#include <cstring>

#include "platform/raw_io.hpp"
#include "run/console_line.hpp"
#include "vesculan/error.hpp"
#include "vesculan/typed_input.hpp"

int main() {
  using namespace vesculan;
  const char prompt[] = "Tolerance width:";
  platform::writeIgnoringResult(platform::kStandardOutput, prompt, std::strlen(prompt));
  ConsoleLine console;
  console.consoleLineLeftOpen = true;

  char shown[128];
  int32_t width = 0;
  try {
    width = readStandardInputInteger(&console);
    std::snprintf(shown, sizeof shown, "[value=%d open=%d]", width, console.consoleLineLeftOpen ? 1 : 0);
  } catch (const Error& report) {
    std::snprintf(shown, sizeof shown, "[failure=%04d READ(%s) open=%d]", errorNumber(report.code()),
                  report.fileName().c_str(), console.consoleLineLeftOpen ? 1 : 0);
  }
  platform::writeIgnoringResult(platform::kStandardOutput, shown, std::strlen(shown));
  return 0;
}
