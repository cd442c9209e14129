#pragma once
// The console program's one pass: read the grid, ask for the width, estimate, write.

namespace vesculan {

// Runs the whole job and ends it: returns the process's exit status (0 after a normal run,
// 1 after a failure report).
int runConsoleSession() noexcept;

}  // namespace vesculan
