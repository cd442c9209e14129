/*
 * Prepares a process's standard descriptors and its handling of SIGPIPE, so that a write to a
 * closed pipe fails with EPIPE instead of ending the process.
 */
#include "process_setup.hpp"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vesculan::platform {

void reopenClosedStandardDescriptors() noexcept {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1) continue;
    // A free slot among 0 to 2 would go to the next file opened, and messages could then land in
    // an output.
    int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) {
      ::dup2(opened, descriptor);
      ::close(opened);
    }
  }
}

void ignoreBrokenPipe() noexcept { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace vesculan::platform
