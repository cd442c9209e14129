/*
 * Checks the rules for lines typed at the console on two levels. The first test sends typed bytes
 * through a ConsoleLine and a TextSource and compares the values read, or the failure raised. The
 * second hands single blocks straight to checkTypedLine, so that the length and Ctrl-Z rules are
 * seen apart from the reading of values.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/reader_test_support.hpp"
#include "input/text_source.hpp"
#include "model/failure_report.hpp"
#include "run/console_line.hpp"
#include "run/typed_line_rules.hpp"

namespace vesculan {
namespace {

using testing::runRequests;
using Values = std::vector<std::vector<int32_t>>;
// Marks an expected value that the typed line leaves null, as a lone comma or slash does.
constexpr int32_t U = testing::kUnchanged;

// Each number in requests is how many values one read asks for. expected holds one inner list for
// each read that succeeds, so a first read that fails leaves it empty.
struct TypedCase {
  const char* label;
  std::string typed;  // bytes as the terminal delivers them; byte 4 is Ctrl-D
  std::vector<int> requests;
  Values expected;
  std::optional<Failure> failure = std::nullopt;
};

TEST(TypedLineRules, ApplyToTheLinesTypedAtTheConsole) {
  // 129 zeros and a 7 make 130 characters that still read as 7; with CR LF that is 132 bytes, the
  // capacity used in the block test below.
  const std::string digits130 = std::string(129, '0') + "7";
  const TypedCase cases[] = {
      {"one typed line", "12\n", {1}, {{12}}},
      {"empty and blank lines passed over", "\n   \n\t\n7\n", {1}, {{7}}},
      {"second value on the line discarded", "5 6\n9\n", {1, 1}, {{5}, {9}}},
      {"only a comma", ",\n", {1}, {{U}}},
      {"only a slash", "/\n", {1}, {{U}}},
      {"130 characters", digits130 + "\n", {1}, {{7}}},
      {"130 characters and CR LF fill the block", digits130 + "\r\n", {1}, {{7}}},
      {"131 characters", std::string(130, '0') + "7\n", {1}, {}, Failure::consoleLineTooLong},
      {"131 characters, blanks after the value", std::string("7").append(130, ' ').append("\n"),
       {1},
       {},
       Failure::consoleLineTooLong},
      {"a much longer line", std::string(400, ' ') + "7\n", {1}, {},
       Failure::consoleLineTooLong},
      {"Ctrl-D at the start of a line", "\x04", {1}, {}, Failure::endOfFile},
      {"Ctrl-D after empty lines", "\n\n\x04", {1}, {}, Failure::endOfFile},
      {"Ctrl-D ends a line", "12\x04", {1}, {{12}}},
      {"Ctrl-D between two values", "1\x04" "2\n", {2}, {{1, 2}}},
      {"Ctrl-Z line", "\x1a\n", {1}, {}, Failure::endOfFile},
      {"Ctrl-Z line with CR LF", "\x1a\r\n", {1}, {}, Failure::endOfFile},
      {"line ending in Ctrl-Z", "5\x1a\n", {1}, {}, Failure::endOfFile},
      {"Ctrl-Z first on a longer line", "\x1a" "5\n", {1}, {{0}}},
      {"typed data run out", "1\n", {2}, {}, Failure::endOfFile},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.label);
    ConsoleLine console;
    TextSource source = TextSource::fromTypedLines(c.typed, &console);
    const testing::RequestsOutcome outcome = runRequests(source, c.requests);
    EXPECT_EQ(outcome.values, c.expected);
    if (c.failure) {
      // Stops the test when no failure came, since the lines below dereference it.
      ASSERT_TRUE(outcome.failure.has_value());
      EXPECT_EQ(outcome.failure->code(), failureCode(*c.failure));
      EXPECT_EQ(outcome.failure->operation(), ErrorOperation::read);
      EXPECT_EQ(outcome.failure->fileName(), "CON");
    } else {
      EXPECT_FALSE(outcome.failure.has_value()) << outcome.failure->what();
    }
  }
}

// With a capacity of 132, both 130 characters with CR LF and 131 characters with LF fill the
// block, yet only the first passes. Ctrl-Z ends the input when it is the last byte before the line
// end, or the last of a block that has no line end; followed by a 5 it does not.
TEST(TypedLineRules, LookAtTheWholeBlockAndItsLineEnd) {
  struct Case {
    const char* label;
    std::string block;
    int32_t capacity;
    std::optional<ErrorCode> refusal;
  };
  const Case cases[] = {
      {"a short line", "12\n", 132, std::nullopt},
      {"a full block ending in CR LF", std::string(130, '1') + "\r\n", 132, std::nullopt},
      {"a full block ending in LF alone", std::string(131, '1') + "\n", 132,
       ErrorCode::consoleLineTooLong},
      {"a full block without a line end", std::string(132, '1'), 132,
       ErrorCode::consoleLineTooLong},
      {"Ctrl-Z before LF", "5\x1a\n", 132, ErrorCode::endOfFile},
      {"Ctrl-Z before CR LF", "\x1a\r\n", 132, ErrorCode::endOfFile},
      {"Ctrl-Z cut by Ctrl-D", "\x1a", 132, ErrorCode::endOfFile},
      {"Ctrl-Z not last", "\x1a" "5\n", 132, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      checkTypedLine(c.block.data(), static_cast<int32_t>(c.block.size()), c.capacity, "CON");
      // Reached only when nothing was thrown, so a case that expects a refusal fails here.
      EXPECT_FALSE(c.refusal.has_value());
    } catch (const Error& error) {
      ASSERT_TRUE(c.refusal.has_value()) << error.what();
      EXPECT_EQ(error.code(), *c.refusal);
      EXPECT_EQ(error.operation(), ErrorOperation::read);
      EXPECT_EQ(error.fileName(), "CON");
      EXPECT_STREQ(error.message().c_str(), errorMessage(*c.refusal));
    }
  }
}

}  // namespace
}  // namespace vesculan
