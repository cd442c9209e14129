#pragma once
// Whether the run talks to a person at a terminal.

namespace vesculan::platform {

// Standard input and standard output are both terminals.
bool consoleIsInteractive() noexcept;

// Standard error is a terminal (progress indicators go there only then).
bool standardErrorIsTerminal() noexcept;

}  // namespace vesculan::platform
