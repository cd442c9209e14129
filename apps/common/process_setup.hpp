#pragma once
// Start-up fixes to the process's surroundings.

namespace vesculan::platform {

// Reopens any of descriptors 0, 1 and 2 that is closed onto /dev/null, so that no file the
// run opens can land on them.
void reopenClosedStandardDescriptors() noexcept;

// A reader that went away must not end the run: console writes simply fail.
void ignoreBrokenPipe() noexcept;

}  // namespace vesculan::platform
