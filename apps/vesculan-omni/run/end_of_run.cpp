/*
 * Ends a run by closing the files still open and settling the exit status. The shared runEnding
 * mark lets the closing start only once, whichever path gets there first.
 */
#include "run/end_of_run.hpp"

#include <new>

#include "run/failure_reporting.hpp"
#include "run/run_state.hpp"
#include "run/standard_streams.hpp"

namespace vesculan {

int closeOpenFiles(int chosenStatus) noexcept {
  if (runEnding) return chosenStatus;
  // Set before the first close, so a call made while a file is being closed returns at once.
  runEnding = true;
  int exitStatus = chosenStatus;
  while (OpenFile* file = runOpenFiles().takeFirst()) {
    try {
      file->closeFile();
    } catch (const Error& report) {
      // The loop goes on after a failed close, and the reported status replaces chosenStatus.
      exitStatus = reportFailure(report);
    } catch (const std::bad_alloc&) {
      exitStatus = reportFailure(runFailure(ErrorCode::outOfMemory));
    }
  }
  runConsoleLine().writePendingConsoleLineEnd();
  return exitStatus;
}

int finishRun() noexcept {
  runConsoleLine().writePendingConsoleLineEnd();
  static constexpr char kClosingLine[] = "Stop - Program terminated.\r\n";
  writeIgnoringFailure(kStandardOutput, {kClosingLine, sizeof kClosingLine - 1});
  return closeOpenFiles(0);
}

}  // namespace vesculan
