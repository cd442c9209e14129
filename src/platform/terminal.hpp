#pragma once
// Whether the run talks to a person at a terminal.

namespace vesculan::platform {

// Standard input and standard output are both terminals.
bool consoleIsInteractive() noexcept;

}  // namespace vesculan::platform
