/*
 * Drives the progress indicator with a simulated terminal line and a clock the tests move by hand,
 * so that its timing is checked without waiting. Updates write through a callback into the line,
 * whose text, cursor and number of writes show what a user would see. The wording of the indicator
 * is checked separately through describe.
 */
#include "progress_indicator.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vesculan {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A terminal line: characters overwrite at the cursor, a backspace moves it left.
struct TerminalLine {
  std::string text;
  size_t cursor = 0;
  int writes = 0;

  // Counts calls and not bytes, so one refresh must arrive as a single write.
  void receive(std::string_view bytes) {
    ++writes;
    for (char byte : bytes) {
      if (byte == '\b') {
        if (cursor > 0) --cursor;
        continue;
      }
      if (cursor == text.size()) text += byte;
      else text[cursor] = byte;
      ++cursor;
    }
  }
  // Erasing on a terminal overwrites with blanks, so trailing spaces are cut here. A line of
  // blanks gives npos + 1, which wraps to 0 and yields an empty string.
  std::string visible() const { return text.substr(0, text.find_last_not_of(' ') + 1); }
};

class ProgressIndicatorTest : public ::testing::Test {
 protected:
  // The indicator starts behind 22 characters of existing text, which it must leave intact; the
  // count is reset so that only its own writes are counted.
  ProgressIndicatorTest() { line_.receive("Calculate TRANSIOGRAMS"); line_.writes = 0; }

  ProgressIndicator makeIndicator(bool enabled) {
    return ProgressIndicator(
        enabled, [this](std::string_view bytes) { line_.receive(bytes); },
        [this] { return now_; });
  }
  void advance(int ms) { now_ += milliseconds(ms); }

  TerminalLine line_;
  TimePoint now_{};
};

TEST_F(ProgressIndicatorTest, StaysQuietForTwoSecondsThenShowsThrottledAndErasesCleanly) {
  ProgressIndicator indicator = makeIndicator(true);
  indicator.update(0.0);
  advance(1000);
  indicator.update(0.3);
  advance(1000);
  indicator.update(0.5);  // exactly 2 s: still quiet
  EXPECT_EQ(line_.writes, 0);
  advance(1);
  indicator.update(0.5);
  EXPECT_EQ(line_.writes, 1);
  EXPECT_EQ(line_.text, "Calculate TRANSIOGRAMS  50% done, 2 s left");
  EXPECT_EQ(line_.cursor, 22u);  // back where the indicator begins
  advance(100);
  indicator.update(0.6);  // within a quarter second: not refreshed
  EXPECT_EQ(line_.writes, 1);
  advance(200);
  indicator.update(0.99);
  EXPECT_EQ(line_.writes, 2);
  EXPECT_EQ(line_.visible(), "Calculate TRANSIOGRAMS  99% done, 1 s left");
  indicator.finish();
  EXPECT_EQ(line_.visible(), "Calculate TRANSIOGRAMS");
  EXPECT_EQ(line_.cursor, 22u);
  indicator.update(0.999);
  indicator.finish();
  // Three writes in all: the first showing, one refresh and the erasing. The update and second
  // finish after that add none.
  EXPECT_EQ(line_.writes, 3);
}

TEST_F(ProgressIndicatorTest, ShortWorkAndNonTerminalsWriteNothing) {
  {
    ProgressIndicator indicator = makeIndicator(true);
    indicator.update(0.0);
    advance(1500);
    indicator.update(1.0);
  }  // the destructor finishes
  {
    ProgressIndicator indicator = makeIndicator(false);
    indicator.update(0.0);
    advance(60000);
    indicator.update(0.5);
    indicator.finish();
  }
  EXPECT_EQ(line_.writes, 0);
  EXPECT_EQ(line_.text, "Calculate TRANSIOGRAMS");
}

// The time left is elapsed * (1 - share) / share: 42 s at 42% leaves 58 s, and 30 s at 25% leaves
// 90 s. At share 0 there is no estimate, and 1.7 is shown as 100%. With hours the seconds are
// dropped, so 4000 s reads 1 h 06 min.
TEST(ProgressIndicatorText, ShowsShareAndTimeLeft) {
  EXPECT_EQ(ProgressIndicator::describe(0.0, 3.0), "   0% done");
  EXPECT_EQ(ProgressIndicator::describe(0.42, 42.0), "  42% done, 58 s left");
  EXPECT_EQ(ProgressIndicator::describe(0.25, 30.0), "  25% done, 1 min 30 s left");
  EXPECT_EQ(ProgressIndicator::describe(0.5, 4000.0), "  50% done, 1 h 06 min left");
  EXPECT_EQ(ProgressIndicator::describe(1.0, 9.0), " 100% done");
  EXPECT_EQ(ProgressIndicator::describe(1.7, 9.0), " 100% done");
}

}  // namespace
}  // namespace vesculan
