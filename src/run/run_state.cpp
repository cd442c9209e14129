/*
 * Holds the state shared by the whole run, namely open files, console line and ending flag, and
 * hands it out by reference.
 */
#include "run/run_state.hpp"

#include "run/console_writer.hpp"

namespace vesculan {
namespace {

OpenFileList theOpenFiles(kMaxRunOpenFiles);
ConsoleLine theConsoleLine;

}  // namespace

bool runEnding = false;

OpenFileList& runOpenFiles() noexcept { return theOpenFiles; }

ConsoleLine& runConsoleLine() noexcept { return theConsoleLine; }

TextRecordWriter& runConsole() {
  // Built on the first call, so that a throw reaches that caller; a later call would then try
  // again.
  static ConsoleWriter writer(theConsoleLine);  // its constructor throws the out-of-memory report
  return writer;
}

}  // namespace vesculan
