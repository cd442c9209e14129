/*
 * Ends the run by closing the files still listed as open and settling the exit status.
 */
#include "run/end_of_run.hpp"

#include <new>

#include "model/open_file_list.hpp"
#include "output/console_line.hpp"
#include "platform/raw_io.hpp"
#include "run/failure_reporting.hpp"

namespace vesculan {

bool runEnding = false;

int closeOpenFiles(int chosenStatus) noexcept {
  // A repeated call, even one made during a close, returns its own status without touching the
  // list.
  if (runEnding) return chosenStatus;
  runEnding = true;
  int exitStatus = chosenStatus;
  while (OpenFile* file = openFiles().takeFirst()) {
    try {
      file->closeFile();
    } catch (const FailureReport& report) {
      // The loop goes on after a failure, so the last failing close decides the status.
      exitStatus = reportFailure(report);
    } catch (const std::bad_alloc&) {
      exitStatus = reportFailure(makeFailureReport(Failure::outOfMemory, FailureOperation::none));
    }
  }
  writePendingConsoleLineEnd();
  return exitStatus;
}

int finishRun() noexcept {
  writePendingConsoleLineEnd();
  static constexpr char kClosingLine[] = "Stop - Program terminated.\r\n";
  platform::writeIgnoringResult(platform::kStandardOutput, kClosingLine,
                                sizeof kClosingLine - 1);
  return closeOpenFiles(0);
}

}  // namespace vesculan
