// What is typed at the terminal and not read by the console program dies with the run: the
// program that reads the terminal after it (a shell, here a stand-in) gets none of it, after a
// normal end, a refused width, a fault and an end of the typed input alike.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.hpp"
#include "support/pty_session.hpp"

namespace vesculan::testing {
namespace {

// Runs the program ($0), then reads the terminal the way the next program would: whatever is
// pending at once, and nothing after half a second of quiet. Ends with the program's status.
constexpr const char* kRunThenReadTheTerminal =
    "\"$0\"; status=$?\n"
    "stty -icanon min 0 time 5\n"
    "printf '[left for the shell:'; cat; printf ']'\n"
    "exit $status\n";

constexpr const char* kNothingLeft = "[left for the shell:]";

TEST(PendingTypedInput, NothingTypedReachesTheNextReaderOfTheTerminal) {
  struct Case {
    const char* name;
    std::string typed;
    int exitStatus;
  };
  const std::string typedAhead = "touch LEAKED\n";
  const std::vector<Case> cases = {
      {"a normal run, a line typed ahead", "1\n" + typedAhead, 0},
      {"an overlong line (F6407)", std::string(132, ' ') + typedAhead, 1},
      {"a width that is no integer", "x\n" + typedAhead, 1},
      {"the end of the typed input (F6501)", "\x04" + typedAhead, 1},
      {"a zero width (division by zero)", "0\n" + typedAhead, 1},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("sampledata.txt", "1 3\n1 2\n1\n2\n1\n");
    PtySession session("/bin/sh", {"-c", kRunThenReadTheTerminal, VESCULAN_OMNI_BINARY},
                       folder.path());
    ASSERT_TRUE(session.waitForOutput("Tolerance width:")) << c.name;
    session.send(c.typed);
    const PtyResult result = session.finish();
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.name << "\n" << result.standardError;
    EXPECT_NE(result.terminalOutput.find(kNothingLeft), std::string::npos)
        << c.name << ": the terminal showed\n"
        << result.terminalOutput;
    EXPECT_FALSE(folder.exists("LEAKED")) << c.name;
  }
}

// Input typed while the program runs in the background belongs to the foreground: the
// program leaves it alone, and is not stopped for touching the terminal.
TEST(PendingTypedInput, ARunInTheBackgroundLeavesTheTerminalAlone) {
  ScratchFolder folder;
  // No sample file: the run makes an empty one and fails before it asks for a width.
  constexpr const char* kRunInTheBackground =
      "set -m\n"
      "\"$0\" </dev/tty & wait $!; status=$?\n"
      "stty -icanon min 0 time 5\n"
      "printf '[left for the shell:'; cat; printf ']'\n"
      "exit $status\n";
  PtySession session("/bin/sh", {"-c", kRunInTheBackground, VESCULAN_OMNI_BINARY}, folder.path());
  session.send("typed meanwhile\n");
  const PtyResult result = session.finish();
  EXPECT_FALSE(result.timedOut) << result.terminalOutput;
  EXPECT_EQ(result.exitStatus, 1) << result.standardError;
  EXPECT_NE(result.standardError.find("F6501"), std::string::npos) << result.standardError;
  EXPECT_NE(result.terminalOutput.find("[left for the shell:typed meanwhile\n]"), std::string::npos)
      << result.terminalOutput;
}

}  // namespace
}  // namespace vesculan::testing
