#pragma once
// The console program's run-time state: its open files, its console line and the mark that
// the end of the run has begun. One of each for the process, reached from the run sequence,
// the end of the run and the arithmetic-fault handler.

#include <cstdint>

#include "run/console_line.hpp"
#include "run/console_writer.hpp"
#include "vesculan/open_files.hpp"

namespace vesculan {

// How many files a run may have open at once; one more is refused (the no-free-place
// failure).
inline constexpr int32_t kMaxRunOpenFiles = 61;

// The files the run has opened and not yet closed, in the order opened.
OpenFileList& runOpenFiles() noexcept;

// Standard output's console line.
ConsoleLine& runConsoleLine() noexcept;

// The run's console writer (standard output, named "CON").
const ConsoleWriter& runConsole() noexcept;

// Set once, when the end-of-run closing begins; a failure met during the closing then only
// reports and returns to the closing.
extern bool runEnding;

}  // namespace vesculan
