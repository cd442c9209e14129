/*
 * Drives a child process through a pseudo-terminal, with a pipe for standard error unless that
 * goes to the terminal too. Reading goes through collect, which polls the open descriptors and
 * appends to output_ and error_; send, waitForOutput and finish call it repeatedly, so bytes that
 * arrive while typing are kept. reap records the child's end once in status_ and reaped_. The
 * destructor kills and reaps a child that finish has not already dealt with.
 */
#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace vesculan::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as a wait without end. A remainder under one
// millisecond also counts as 0.
int millisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Appends what one read gives; false at the end of the stream.
bool readInto(int descriptor, std::string& text) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // Nothing to read at the moment is not the end of the stream, so the descriptor stays open for
    // the next poll.
    if (got < 0 && errno == EAGAIN) return true;
    return false;  // 0, or EIO once the program's side of the terminal is closed
  }
}

}  // namespace

PtySession::PtySession(const std::string& binary, const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder, TerminalSettings settings) {
  int errorEnds[2];
  // Close-on-exec removes the child's spare copies of both ends at execv. The dup2 copy on
  // descriptor 2 does not carry the flag, so it survives. When standard error stays on the
  // terminal, no copy survives and the pipe ends at once.
  if (::pipe2(errorEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  std::vector<std::string> argvStorage{binary};
  argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argvStorage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  child_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    termios terminal{};
    // The child changes its own terminal before execv, so the program never runs with the unwanted
    // defaults.
    if (::tcgetattr(0, &terminal) != 0) ::_exit(126);
    if (!settings.echo) terminal.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (!settings.outputProcessing) terminal.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (::tcsetattr(0, TCSANOW, &terminal) != 0) ::_exit(126);
    if (!settings.standardErrorOnTerminal && ::dup2(errorEnds[1], 2) < 0) ::_exit(126);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(errorEnds[1]);
  // The parent has just given up its write end; while it held one, the pipe could never report its
  // end. Both descriptors then become non-blocking, which the EAGAIN branches of readInto and send
  // depend on.
  errorPipe_ = errorEnds[0];
  ::fcntl(terminal_, F_SETFL, ::fcntl(terminal_, F_GETFL) | O_NONBLOCK);
  ::fcntl(errorPipe_, F_SETFL, ::fcntl(errorPipe_, F_GETFL) | O_NONBLOCK);
  terminalOpen_ = true;
  errorOpen_ = true;
}

PtySession::~PtySession() {
  if (!reaped_) {
    ::kill(child_, SIGKILL);
    reap(true);
  }
  if (terminal_ >= 0) ::close(terminal_);
  if (errorPipe_ >= 0) ::close(errorPipe_);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(terminal_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    // The terminal's input queue can be full because the program is itself blocked on writing.
    // Collecting empties its output, so both sides can move on.
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
      collect(10);  // let the program take what it was sent
      continue;
    }
    throw std::runtime_error("cannot write to the terminal");
  }
}

bool PtySession::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // The search covers all output since the start, so text shown before the call matches at once.
  // It also runs again before the end-of-stream test, so text in the last bytes still counts.
  while (output_.find(text) == std::string::npos) {
    if (!terminalOpen_ || millisecondsLeft(deadline) == 0) return false;
    collect(millisecondsLeft(deadline));
  }
  return true;
}

PtyResult PtySession::finish(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  PtyResult result;
  while (terminalOpen_ || errorOpen_ || !reaped_) {
    if (millisecondsLeft(deadline) == 0) {
      result.timedOut = true;
      ::kill(child_, SIGKILL);
      reap(true);
      collect(0);
      break;
    }
    // Waiting in slices of at most 50 ms lets reap notice the program's end even when a descendant
    // keeps the streams open and silent.
    collect(std::min(millisecondsLeft(deadline), 50));
    reap(false);
    if (reaped_) {
      drainAfterExit();
      break;
    }
  }
  result.terminalOutput = output_;
  result.standardError = error_;
  if (WIFEXITED(status_)) result.exitStatus = WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
  return result;
}

// Once the program has ended, the streams hold only what is already buffered.
void PtySession::drainAfterExit() {
  // Each round adds at most 4096 bytes per stream, and the first round that adds nothing within 20
  // ms ends the loop. The limit of 1000 rounds, about 4 MB per stream, stops a descendant that
  // keeps writing from holding the test.
  for (int round = 0; round < 1000 && (terminalOpen_ || errorOpen_); ++round) {
    const size_t before = output_.size() + error_.size();
    collect(20);
    if (output_.size() + error_.size() == before) break;
  }
  terminalOpen_ = false;
  errorOpen_ = false;
}

void PtySession::collect(int waitMilliseconds) {
  pollfd watched[2];
  nfds_t count = 0;
  if (terminalOpen_) watched[count++] = {terminal_, POLLIN, 0};
  if (errorOpen_) watched[count++] = {errorPipe_, POLLIN, 0};
  if (count == 0) return;
  // A timeout and an interrupted poll both return here; callers that still need data loop on their
  // own deadline.
  if (::poll(watched, count, waitMilliseconds) <= 0) return;
  for (nfds_t index = 0; index < count; ++index) {
    // A hang-up is reported in revents without being asked for, so testing for any bit, not just
    // POLLIN, lets readInto find the end.
    if (watched[index].revents == 0) continue;
    if (watched[index].fd == terminal_) {
      terminalOpen_ = readInto(terminal_, output_);
    } else {
      errorOpen_ = readInto(errorPipe_, error_);
    }
  }
}

void PtySession::reap(bool block) {
  // A second waitpid would fail, since the child's process id is released once it has been reaped.
  if (reaped_) return;
  for (;;) {
    const pid_t got = ::waitpid(child_, &status_, block ? 0 : WNOHANG);
    if (got == child_) {
      reaped_ = true;
      return;
    }
    if (got < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace vesculan::testing
