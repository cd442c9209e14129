/*
 * Owns the run's single open-file list, console line and writer, and hands them out by reference.
 */
#include "run/run_state.hpp"

namespace vesculan {
namespace {

OpenFileList theOpenFiles(kMaxRunOpenFiles);
ConsoleLine theConsoleLine;
// Defined after theConsoleLine, which has to be constructed first.
const ConsoleWriter theConsole(theConsoleLine);

}  // namespace

bool runEnding = false;

OpenFileList& runOpenFiles() noexcept { return theOpenFiles; }

ConsoleLine& runConsoleLine() noexcept { return theConsoleLine; }

const ConsoleWriter& runConsole() noexcept { return theConsole; }

}  // namespace vesculan
