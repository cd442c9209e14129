// The console program at a real terminal: the prompt's line end comes before the typed
// width, typed lines are read one at a time, and the terminal's own ends of input.

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "console_texts.hpp"
#include "support/program_run.hpp"
#include "support/pty_session.hpp"

namespace vesculan::testing {
namespace {

// At a terminal the reader ends the prompt's line before it waits for the typed width.
const std::string kPromptShown = kUpToPrompt + "\r\n";

class ConsoleSession : public ::testing::Test {
 protected:
  ConsoleSession() { folder_.write("sampledata.txt", kSmallGrid); }
  PtySession start() { return PtySession(VESCULAN_OMNI_BINARY, {}, folder_.path()); }
  ScratchFolder folder_;
};

TEST_F(ConsoleSession, TheWidthIsTypedBelowThePromptAndTheRunEndsNormally) {
  PtySession session = start();
  ASSERT_TRUE(session.waitForOutput(kPromptShown));
  session.send("\n   \n1\n");  // empty and blank lines are passed over
  const PtyResult result = session.finish();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  // The terminal showed the typed line end: no further CR LF before the next line.
  EXPECT_EQ(result.terminalOutput, kPromptShown +
                                       "Calculate TRANSIOGRAMS\r\n Write Result\r\n"
                                       "Stop - Program terminated.\r\n\r\n");
  EXPECT_TRUE(folder_.exists("VesculanOmni_1.txt"));
}

TEST_F(ConsoleSession, EndsOfTypedInputAndOverlongLinesAreReportedAgainstTheConsole) {
  struct Case {
    std::string typed;
    std::string report;
  };
  const Case cases[] = {
      {"\x04",  // Ctrl-D at the start of a line
       "\r\nrun-time error F6501: READ(CON)\r\n"
       "- end of file or of the typed input met while reading\r\n"},
      {"\x16\x1a\n",  // a line holding only a Ctrl-Z byte (typed literally)
       "\r\nrun-time error F6501: READ(CON)\r\n"
       "- end of file or of the typed input met while reading\r\n"},
      {std::string(131, '1') + "\n",
       "\r\nrun-time error F6407: READ(CON)\r\n"
       "- the typed line is too long (at most 130 characters)\r\n"},
  };
  for (const Case& c : cases) {
    PtySession session = start();
    ASSERT_TRUE(session.waitForOutput(kPromptShown));
    session.send(c.typed);
    const PtyResult result = session.finish();
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, c.report);
    // The failed request left the console line open: the end of the run ends it.
    EXPECT_EQ(result.terminalOutput, kPromptShown + "\r\n");
    EXPECT_FALSE(folder_.exists("VesculanOmni_1.txt"));
  }
}

TEST_F(ConsoleSession, AZeroWidthFaultsAfterTheTypedLine) {
  PtySession session = start();
  ASSERT_TRUE(session.waitForOutput(kPromptShown));
  session.send("0\n");
  const PtyResult result = session.finish();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError,
            "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
  EXPECT_EQ(result.terminalOutput, kPromptShown);
}

TEST_F(ConsoleSession, CtrlCAtThePromptEndsTheProcessSilently) {
  PtySession session = start();
  ASSERT_TRUE(session.waitForOutput(kPromptShown));
  session.send("\x03");
  const PtyResult result = session.finish();
  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.terminalOutput, kPromptShown);
}

}  // namespace
}  // namespace vesculan::testing
