#pragma once
// The console's late line end: a console line is written without its CR LF, which follows
// before the next console line, before a console read, or at the end of the run.

namespace vesculan {

// Set after every console line; cleared only when a read request on the interactive
// console ends (the terminal has shown the typed line end).
extern bool consoleLineLeftOpen;

// Writes the pending CR LF of the console if a line is left open; the mark stays as it is.
// Async-signal-safe.
void writePendingConsoleLineEnd() noexcept;

}  // namespace vesculan
