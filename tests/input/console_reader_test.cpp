// The console rules of the reader on a real pseudo-terminal, and standard input that is a
// file or a pipe, through the console reader probe (tests/input/console_reader_probe.cpp).

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/program_run.hpp"
#include "support/pty_session.hpp"

namespace vesculan {
namespace {

using testing::PtyResult;
using testing::PtySession;
using testing::ScratchFolder;

const char kPrompt[] = "Tolerance width:";
// beginRead ends the open prompt line before the typed line is read.
const std::string kPromptLine = std::string(kPrompt) + "\r\n";

struct TypedCase {
  const char* label;
  std::string typed;  // as sent to the terminal: Enter is CR, "\x16" is Ctrl-V
  std::string shown;  // what the probe shows after the prompt line
};

PtyResult typeAtPrompt(const std::string& typed) {
  ScratchFolder folder;
  PtySession session(CONSOLE_READER_PROBE, {}, folder.path());
  EXPECT_TRUE(session.waitForOutput(kPromptLine)) << "the prompt line was not ended";
  session.send(typed);
  return session.finish();
}

TEST(ConsoleReader, ReadsTheTypedLineBelowThePrompt) {
  const std::string digits130 = std::string(129, '0') + "7";
  const TypedCase cases[] = {
      {"a width", "12\r", "[value=12 open=0]"},
      {"empty and blank lines passed over", "\r   \r\t\r7\r", "[value=7 open=0]"},
      {"second value discarded", "5 6\r", "[value=5 open=0]"},
      {"only a comma", ",\r", "[value=0 open=0]"},
      {"130 characters", digits130 + "\r", "[value=7 open=0]"},
      {"131 characters", std::string(130, '0') + "7\r", "[failure=6407 READ(CON) open=1]"},
      {"Ctrl-D at the start of a line", "\x04", "[failure=6501 READ(CON) open=1]"},
      {"Ctrl-D after an empty line", "\r\x04", "[failure=6501 READ(CON) open=1]"},
      {"Ctrl-D ends a typed line", "12\x04", "[value=12 open=0]"},
      {"Ctrl-Z line", "\x16\x1a\r", "[failure=6501 READ(CON) open=1]"},
      {"letters", "abc\r", "[failure=6101 READ(CON) open=1]"},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.label);
    const PtyResult result = typeAtPrompt(c.typed);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.terminalOutput, kPromptLine + c.shown);
    EXPECT_EQ(result.standardError, "");
  }
}

// The program waits for the value and shows nothing meanwhile.
TEST(ConsoleReader, WaitsSilentlyOverEmptyLines) {
  ScratchFolder folder;
  PtySession session(CONSOLE_READER_PROBE, {}, folder.path());
  ASSERT_TRUE(session.waitForOutput(kPromptLine));
  session.send("\r  \r");
  EXPECT_FALSE(session.waitForOutput("[", std::chrono::milliseconds(200)));
  session.send("9\r");
  const PtyResult result = session.finish();
  EXPECT_EQ(result.terminalOutput, kPromptLine + "[value=9 open=0]");
}

// Standard input from a file: no console rules, the prompt line stays open.
TEST(ConsoleReader, ReadsAFileOnStandardInputWithoutConsoleRules) {
  ScratchFolder folder;
  const std::string longLine = std::string(300, ' ') + "8\n";
  const std::pair<std::string, std::string> cases[] = {
      {"12\n", "[value=12 open=1]"},
      {longLine, "[value=8 open=1]"},
      {"", "[failure=6501 READ(CON) open=1]"},
      {"34", "[value=34 open=1]"},
  };
  for (const auto& [input, shown] : cases) {
    const testing::ProgramResult result = testing::runProgram(CONSOLE_READER_PROBE, {},
                                                              folder.path(), input);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, kPrompt + shown);
  }
}

// A writer that sends "1", pauses, then sends "2" and LF: the program reads 12.
TEST(ConsoleReader, ReadsANumberWrittenInPiecesToAPipe) {
  ScratchFolder folder;
  int input[2];
  int output[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(output), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], 0);
    ::dup2(output[1], 1);
    ::close(input[1]);
    ::close(output[0]);
    ::execl(CONSOLE_READER_PROBE, CONSOLE_READER_PROBE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  ASSERT_EQ(::write(input[1], "1", 1), 1);
  // Wait until the program has taken the "1" in a read of its own.
  for (int waited = 0; waited < 5000; ++waited) {
    int pending = 0;
    ASSERT_EQ(::ioctl(input[1], FIONREAD, &pending), 0);
    if (pending == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A program that stopped reading after the "1" must fail the test, not end it.
  void (*const previousHandler)(int) = ::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(::write(input[1], "2\n", 2), 2);
  ::signal(SIGPIPE, previousHandler);
  ::close(input[1]);
  std::string shown;
  char buffer[256];
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
    shown.append(buffer, static_cast<size_t>(got));
  }
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(shown, std::string(kPrompt) + "[value=12 open=1]");
}

}  // namespace
}  // namespace vesculan
