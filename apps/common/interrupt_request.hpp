#pragma once
// Ctrl-C as a request to stop: the handler only records it, and the program asks for it
// where it can stop cleanly. Not part of the core library (the flag is process-wide state):
// compiled into the programs that install it.

namespace vesculan::platform {

// Installs the SIGINT handler; from then on an interrupt sets the flag and nothing else.
void installInterruptHandler() noexcept;

// Whether an interrupt arrived since installInterruptHandler.
bool interruptRequested() noexcept;

}  // namespace vesculan::platform

namespace vesculan::cli {

// Throws Interrupted (cli_failure.hpp) once an interrupt has arrived: called where a command
// may stop cleanly.
void stopIfInterrupted();

}  // namespace vesculan::cli
