#include "run/pending_typed_input.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace vesculan {

void discardPendingTypedInput() noexcept {
  const int saved = errno;
  // tcgetpgrp fails on anything but a terminal. A process outside the terminal's foreground
  // would be stopped by the flush (SIGTTOU), so it leaves the input alone.
  const pid_t foreground = ::tcgetpgrp(0);
  if (foreground != -1 && foreground == ::getpgrp()) (void)::tcflush(0, TCIFLUSH);
  errno = saved;
}

}  // namespace vesculan
