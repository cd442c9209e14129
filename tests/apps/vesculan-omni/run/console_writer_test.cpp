#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/console_line.hpp"
#include "run/console_writer.hpp"

namespace vesculan {
namespace {

// Standard output replaced by a packet socket for the scope: every write the console makes
// arrives as one message, so the test sees the system writes themselves.
class CapturedStandardOutput {
 public:
  CapturedStandardOutput() {
    std::fflush(stdout);
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets_) != 0)
      throw std::runtime_error("socketpair");
    saved_ = ::dup(1);
    ::dup2(sockets_[0], 1);
  }
  ~CapturedStandardOutput() {
    restore();
    ::close(sockets_[1]);
  }
  // Restores standard output and returns the writes made meanwhile, one string each.
  std::vector<std::string> writes() {
    restore();
    std::vector<std::string> messages;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::recv(sockets_[1], buffer, sizeof buffer, MSG_DONTWAIT);
      if (got <= 0) break;
      messages.emplace_back(buffer, static_cast<size_t>(got));
    }
    return messages;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, 1);
    ::close(saved_);
    ::close(sockets_[0]);
    saved_ = -1;
  }
  int sockets_[2] = {-1, -1};
  int saved_ = -1;
};

// The console line and writer of these tests, as a run has one of each.
ConsoleLine consoleLine;
bool& consoleLineLeftOpen = consoleLine.consoleLineLeftOpen;
const ConsoleWriter theConsole(consoleLine);

using Writes = std::vector<std::string>;

TEST(ConsoleWriter, WritesEachLineAtOnceWithItsLineEndLeftPending) {
  consoleLineLeftOpen = false;
  CapturedStandardOutput output;
  theConsole.writeLine("Calculate TRANSIOGRAMS");
  theConsole.writeLine(" Write Result");
  EXPECT_EQ(output.writes(), (Writes{"Calculate TRANSIOGRAMS", "\r\n", " Write Result"}));
  EXPECT_TRUE(consoleLineLeftOpen);
}

TEST(ConsoleWriter, EndsTheLineLeftOpenFirst) {
  consoleLineLeftOpen = true;
  CapturedStandardOutput output;
  theConsole.writeLine("Tolerance width:");
  EXPECT_EQ(output.writes(), (Writes{"\r\n", "Tolerance width:"}));
  EXPECT_TRUE(consoleLineLeftOpen);
}

TEST(ConsoleWriter, AnEmptyLineShowsNothingButStaysOpen) {
  consoleLineLeftOpen = false;
  CapturedStandardOutput output;
  theConsole.writeLine("");
  EXPECT_TRUE(consoleLineLeftOpen);
  theConsole.writeLine(" 42");
  EXPECT_EQ(output.writes(), (Writes{"\r\n", " 42"}));
}

TEST(ConsoleWriter, AFailedWriteChangesNothing) {
  consoleLineLeftOpen = false;
  const int saved = ::dup(1);
  ::close(1);
  errno = 0;
  theConsole.writeLine("lost");
  EXPECT_EQ(errno, 0);
  EXPECT_TRUE(consoleLineLeftOpen);
  ::dup2(saved, 1);
  ::close(saved);
  consoleLineLeftOpen = false;
  CapturedStandardOutput output;
  theConsole.writeLine(" still here");
  EXPECT_EQ(output.writes(), (Writes{" still here"}));
}

}  // namespace
}  // namespace vesculan
