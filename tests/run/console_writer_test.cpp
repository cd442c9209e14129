/*
 * Checks which system writes the console makes, and in what order, by putting a packet socket in
 * place of descriptor 1. Each test sets consoleLineLeftOpen, creates the capture, writes through
 * the one shared console and then compares the messages with those expected. A line end is held
 * back until the next line begins, so it arrives as a separate "\r\n" before that line.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/line_layout.hpp"
#include "output/result_file_format.hpp"
#include "output/text_record_writer.hpp"
#include "run/console_line.hpp"
#include "run/console_writer.hpp"

namespace vesculan {
namespace {

// Standard output replaced by a packet socket for the scope: every write the console makes
// arrives as one message, so the test sees the system writes themselves.
class CapturedStandardOutput {
 public:
  CapturedStandardOutput() {
    // Text still buffered by stdio goes to the real output now; flushed later, it would arrive in
    // the socket as a message.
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
      // The sending ends are closed by now, but messages already queued can still be received.
      // Once they are used up the call returns at once with 0 or less, which ends the loop.
      const ssize_t got = ::recv(sockets_[1], buffer, sizeof buffer, MSG_DONTWAIT);
      if (got <= 0) break;
      messages.emplace_back(buffer, static_cast<size_t>(got));
    }
    return messages;
  }

 private:
  void restore() {
    // writes() and the destructor both come here; the second call must not close descriptors that
    // are already closed.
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

TextRecordWriter& theConsole() {
  // The writer outlives each test, and so does the state in consoleLine, which is why every test
  // sets the flag first.
  static ConsoleWriter writer(consoleLine);
  return writer;
}

void writeConsoleText(const char* text) {
  TextRecordWriter& console = theConsole();
  console.beginLine();
  console.putText(text);
  console.endLine();
}

using Writes = std::vector<std::string>;

TEST(ConsoleWriter, WritesEachLineAtOnceWithItsLineEndLeftPending) {
  consoleLineLeftOpen = false;
  CapturedStandardOutput output;
  writeConsoleText("Calculate TRANSIOGRAMS");
  writeConsoleText(" Write Result");
  EXPECT_EQ(output.writes(), (Writes{"Calculate TRANSIOGRAMS", "\r\n", " Write Result"}));
  EXPECT_TRUE(consoleLineLeftOpen);
}

TEST(ConsoleWriter, EndsTheLineLeftOpenFirst) {
  consoleLineLeftOpen = true;
  CapturedStandardOutput output;
  writeConsoleText("Tolerance width:");
  EXPECT_EQ(output.writes(), (Writes{"\r\n", "Tolerance width:"}));
  EXPECT_TRUE(consoleLineLeftOpen);
}

TEST(ConsoleWriter, ShowsIntegersAndEmptyLines) {
  consoleLineLeftOpen = false;
  CapturedStandardOutput output;
  TextRecordWriter& console = theConsole();
  console.beginLine();
  console.endLine();  // only the line-spacing blank: nothing to show
  console.beginLine();
  console.putInteger(42);
  console.endLine();
  // The empty line shows nothing, but its line end is still owed and comes out before 42.
  EXPECT_EQ(output.writes(), (Writes{"\r\n", "         42"}));
}

TEST(ConsoleWriter, EveryLineOfAFormattedCallIsAConsoleLine) {
  consoleLineLeftOpen = false;
  CapturedStandardOutput output;
  TextRecordWriter& console = theConsole();
  console.beginLine(result_file_format::kProportionsLayout);
  console.setRepeatCount(1);
  console.putReal(0.25f);
  console.putReal(0.75f);
  console.endLine();
  // One call gives two console lines, with the pending line end between them as for separate
  // calls.
  EXPECT_EQ(output.writes(), (Writes{"  .2500;", "\r\n", " .7500;"}));
}

TEST(ConsoleWriter, IsNeverClosed) {
  consoleLineLeftOpen = false;
  CapturedStandardOutput output;
  // Neither closing the console nor passing null writes anything, and the console still takes the
  // line that follows.
  TextRecordWriter::closeResultFile(&theConsole());
  TextRecordWriter::closeResultFile(nullptr);
  writeConsoleText(" still here");
  EXPECT_EQ(output.writes(), (Writes{" still here"}));
}

}  // namespace
}  // namespace vesculan
