#pragma once
// What was typed at the terminal and not read by the run: left in the terminal, it would
// reach whatever reads the terminal next (the shell) once the program has ended.

namespace vesculan {

// Discards the input typed at standard input and not yet read, when standard input is a
// terminal and this process is in its foreground; does nothing otherwise (a pipe or a file,
// or a run in the background, whose terminal is not the run's to change). errno stays as it
// was. Async-signal-safe.
void discardPendingTypedInput() noexcept;

}  // namespace vesculan
