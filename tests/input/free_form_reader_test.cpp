/*
 * Pins down how FreeFormReader splits text into values and converts them, mostly through tables of
 * input, targets per request and expected result. expectCase plays a row through runRequests and
 * compares the values of the finished requests, then the failure. The requests of a row read from
 * one source in turn, so what one request consumes or discards decides what the next one sees. The
 * last two tests leave the tables to move the data across a block end and to check the source name
 * in a report.
 */
#include "input/free_form_reader.hpp"

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/reader_test_support.hpp"
#include "model/failure_report.hpp"

namespace vesculan {
namespace {

using namespace std::string_literals;
using testing::kUnchanged;
using testing::runRequests;
using Values = std::vector<std::vector<int32_t>>;
// Marks, in the expected values, a target that a null value or an early end of the request left as
// it was.
constexpr int32_t U = kUnchanged;

struct ReaderCase {
  const char* label;
  std::string input;
  // One entry per read request, in order; {2, 1} reads two values and then one. An entry of 0 is a
  // request that only takes its line.
  std::vector<int> requests;  // targets per read request
  // A request that fails adds no entry, so with requests {1, 1} and the input "5\n" only {5} is
  // expected before the failure.
  Values expected;            // the values of the requests that ended
  // Left out in rows that must succeed; expectCase then insists that no failure occurred.
  std::optional<Failure> failure = std::nullopt;
};

void expectCase(const ReaderCase& c) {
  SCOPED_TRACE(c.label);
  const testing::RequestsOutcome outcome = runRequests(c.input, c.requests);
  EXPECT_EQ(outcome.values, c.expected);
  if (c.failure) {
    // Stops this case before the empty optional is dereferenced below. It returns from expectCase
    // only, so the later rows of the table still run.
    ASSERT_TRUE(outcome.failure.has_value()) << "expected failure " << failureNumber(*c.failure);
    EXPECT_EQ(outcome.failure->code(), failureCode(*c.failure));
    // The flag is derived from the failure's group, so the rows need not state it.
    EXPECT_EQ(outcome.failure->arithmetic(), failureGroup(*c.failure) == FailureGroup::arithmetic);
    EXPECT_EQ(outcome.failure->operation(), ErrorOperation::read);
    EXPECT_EQ(outcome.failure->fileName(), "sampledata.txt");
  } else {
    EXPECT_FALSE(outcome.failure.has_value()) << "failed with " << outcome.failure->what();
  }
}

TEST(FreeFormReader, ReadsTheWorkedExamples) {
  // A null value leaves its target unchanged: "1,2,,4" fills the first, second and fourth. "3*7"
  // supplies 7 three times and "2*" two nulls. A slash leaves the remaining targets alone, and the
  // end of a request drops the rest of its line. In "-8#17" the sign applies to the whole based
  // number: -(1 * 8 + 7) = -15.
  const ReaderCase cases[] = {
      {"blanks and signs", "12 -7 +3\n", {3}, {{12, -7, 3}}},
      {"two commas give a null value", "1,2,,4\n", {4}, {{1, 2, U, 4}}},
      {"leading comma", ",5\n", {2}, {{U, 5}}},
      {"comma joins the blank before it", "1 , 2\n", {2}, {{1, 2}}},
      {"repeat", "3*7 8\n", {4}, {{7, 7, 7, 8}}},
      {"repeated null", "2* 5\n", {3}, {{U, U, 5}}},
      {"slash ends the request", "1 2 / 3\n9\n", {4, 1}, {{1, 2, U, U}, {9}}},
      {"rest of the line discarded", "1 2 3 4\n9\n", {2, 1}, {{1, 2}, {9}}},
      {"leading zeros, minus zero, sign alone", "007 -0 +\n", {3}, {{7, 0, 0}}},
      {"bases", "16#FF #ff 2#101 -8#17\n", {4}, {{255, 255, 5, -15}}},
      {"fraction", "2.5\n", {1}, {}, Failure::invalidInteger},
      {"decimal overflow", "2147483648\n", {1}, {}, Failure::integerOverflow},
      {"zero repeat count", "0*5\n", {1}, {}, Failure::zeroRepeatCount},
      {"repeat after repeat", "2*3*4\n", {1}, {}, Failure::repeatAfterRepeat},
      {"character constant", "'5'\n", {1}, {}, Failure::wrongKind},
      {"value continues on the next line", "1\n2\n3\n", {2, 1}, {{1, 2}, {3}}},
  };
  for (const ReaderCase& c : cases) expectCase(c);
}

TEST(FreeFormReader, FollowsTheSeparatorRules) {
  // Blanks and line ends around a comma belong to it, so "1\n,2" has one separator and "1,\n,2"
  // two with a null between them. A repeat does not outlive its request: of "3*7" read by two
  // targets the third 7 is dropped, and the next request starts on the next line. After a CR the
  // text up to the LF is lost, so "1\r2\n3" gives 1 and 3, and data with no LF at all is a single
  // line.
  const ReaderCase cases[] = {
      {"second value of a line discarded", "5 6\n9\n", {1, 1}, {{5}, {9}}},
      {"empty lines and blank lines before a value", "\n\n  \t\n7\n", {1}, {{7}}},
      {"a line holding only a comma", ",\n9\n", {1, 1}, {{U}, {9}}},
      {"a line holding only a slash", "/\n9\n", {1, 1}, {{U}, {9}}},
      {"tab separates", "1\t2\n", {2}, {{1, 2}}},
      {"blank, comma, blank, comma", "1 , , 3\n", {3}, {{1, U, 3}}},
      {"comma after a line end joins it", "1\n,2\n", {2}, {{1, 2}}},
      {"comma then line end then comma", "1,\n,2\n", {3}, {{1, U, 2}}},
      {"line ending with 2* ends the request there", "2*\n9\n", {2, 1}, {{U, U}, {9}}},
      {"1 2* at the end of a line", "1 2*\n9\n", {3, 1}, {{1, U, U}, {9}}},
      {"repeat outlasting its request", "3*7\n9\n", {2, 1}, {{7, 7}, {9}}},
      {"repeat outlasting, then more on the line", "3*7 8\n9\n", {2, 1}, {{7, 7}, {9}}},
      {"repeat count of one", "1*5 6\n", {2}, {{5, 6}}},
      {"repeated null by comma", "2*,3\n", {3}, {{U, U, 3}}},
      {"repeat then slash", "3*5/ 9\n", {4}, {{5, 5, 5, U}}},
      {"slash right after a value", "4/5\n6\n", {2, 1}, {{4, U}, {6}}},
      {"request without targets discards its line", "1 2\n3\n", {0, 1}, {{}, {3}}},
      {"CR LF line ends", "1 2\r\n3\r\n", {1, 1}, {{1}, {3}}},
      {"CR ends a line and loses the rest of it", "1\r2\n3\n", {2}, {{1, 3}}},
      {"value ended by CR LF leaves the next line", "12\r\n34\r\n", {1, 1}, {{12}, {34}}},
      {"last line without LF", "5 6", {2}, {{5, 6}}},
      {"CR-only line ends lose everything after the first", "3 2\r1 4\r", {2, 2}, {{3, 2}},
       Failure::endOfFile},
      {"repeat count in another base", "16#3*4\n", {3}, {{4, 4, 4}}},
      {"empty count is a zero count", "*5\n", {1}, {}, Failure::zeroRepeatCount},
      {"star at once after star", "2**\n", {1}, {}, Failure::repeatAfterRepeat},
  };
  for (const ReaderCase& c : cases) expectCase(c);
}

TEST(FreeFormReader, TakesCharacterAndComplexConstants) {
  // An empty constant counts as a null value, while one with content cannot fill an integer and
  // fails. Four quote marks are a constant holding one mark, so not an empty one; a line end
  // inside adds no character, so "'\n'" stays empty. A quote or parenthesis opens a constant only
  // at the start of a value: in "5'" it is just an invalid digit.
  const ReaderCase cases[] = {
      {"empty character constant", "'' 5\n", {2}, {{U, 5}}},
      {"empty quoted constant", "\"\",5\n", {2}, {{U, 5}}},
      {"doubled mark is a character", "''''\n", {1}, {}, Failure::wrongKind},
      {"text with a doubled mark", "'it''s'\n", {1}, {}, Failure::wrongKind},
      {"line end inside is passed over", "'\n' 5\n", {2}, {{U, 5}}},
      {"line end after the constant ends the line", "''\n9\n", {1, 1}, {{U}, {9}}},
      {"slash after the constant", "''/ 4\n", {2}, {{U, U}}},
      {"repeated empty constant", "3*'' 4\n", {4}, {{U, U, U, 4}}},
      {"repeated text constant", "2*'a'\n", {1}, {}, Failure::wrongKind},
      {"empty complex constant", "( ) 4\n", {2}, {{U, 4}}},
      {"empty complex constant over lines", "(\n\n) 4\n", {2}, {{U, 4}}},
      {"complex constant", "(1,2)\n", {1}, {}, Failure::wrongKind},
      {"comma inside parentheses belongs to it", "(,)\n", {1}, {}, Failure::wrongKind},
      {"quote inside a value", "5'\n", {1}, {}, Failure::invalidInteger},
      {"parenthesis inside a value", "5(\n", {1}, {}, Failure::invalidInteger},
      {"right parenthesis alone", ")\n", {1}, {}, Failure::invalidInteger},
      {"unclosed constant meets the end", "'abc", {1}, {}, Failure::endOfFile},
  };
  for (const ReaderCase& c : cases) expectCase(c);
}

TEST(FreeFormReader, ConvertsByTheIntegerRules) {
  // Decimal digits must fit a positive 32-bit number, except for the exact spelling "-2147483648";
  // a leading zero or a plus makes it overflow. Based digits fill a 32-bit pattern instead, so
  // 16#FFFFFFFF is -1, its negation is 1, and a ninth significant hex digit overflows. Some
  // literals are split so that the digits after an escape are not taken into it, and the s suffix
  // keeps the text behind an embedded NUL.
  const ReaderCase cases[] = {
      {"most negative exactly", "-2147483648\n", {1}, {{INT32_MIN}}},
      {"most negative with a leading zero", "-02147483648\n", {1}, {}, Failure::integerOverflow},
      {"most negative with a plus", "+2147483648\n", {1}, {}, Failure::integerOverflow},
      {"largest", "2147483647 -2147483647\n", {2}, {{INT32_MAX, -INT32_MAX}}},
      {"nine and ten digits", "999999999 -999999999,1000000000 -1000000000 +5\n", {5},
       {{999999999, -999999999, 1000000000, -1000000000, 5}}},
      {"Ctrl-Z ends the digits", "12\x1a" "34\n", {1}, {{12}}},
      {"Ctrl-Z alone reads as 0", "\x1a\n", {1}, {{0}}},
      {"NUL ends the token", "12\0" "34 5\n"s, {2}, {{12, 5}}},
      {"NUL ends based digits", "16#F\0zz\n"s, {1}, {{15}}},
      {"Ctrl-Z after the base mark", "16#F\x1a\n", {1}, {}, Failure::invalidInteger},
      {"bit patterns", "16#FFFFFFFF 16#80000000 -16#80000000 -16#FFFFFFFF\n", {4},
       {{-1, INT32_MIN, INT32_MIN, 1}}},
      {"pattern overflow", "16#100000000\n", {1}, {}, Failure::integerOverflow},
      {"largest base", "36#Zz\n", {1}, {{35 * 36 + 35}}},
      {"base 0 is 16", "0#10 00#10\n", {2}, {{16, 16}}},
      {"only a base mark", "# -# 16#\n", {3}, {{0, 0, 0}}},
      {"base above 36", "37#1\n", {1}, {}, Failure::invalidBase},
      {"base 1", "1#0\n", {1}, {}, Failure::invalidBase},
      {"base digits overflow first", "2147483648#1\n", {1}, {}, Failure::integerOverflow},
      {"second base mark", "16#1#2\n", {1}, {}, Failure::radixMark},
      {"digit not below the base", "2#102\n", {1}, {}, Failure::invalidInteger},
      {"letter beyond the base", "16#G\n", {1}, {}, Failure::invalidInteger},
      {"exponent form", "1e3\n", {1}, {}, Failure::invalidInteger},
      {"letters", "NA\n", {1}, {}, Failure::invalidInteger},
      {"two signs", "--1\n", {1}, {}, Failure::invalidInteger},
      {"sign inside", "1-2\n", {1}, {}, Failure::invalidInteger},
      {"byte-order mark", "\xEF\xBB\xBF" "3 2\n", {2}, {}, Failure::invalidInteger},
      {"high byte", "\xff\n", {1}, {}, Failure::invalidInteger},
      {"negative repeat count", "-1*5\n", {1}, {}, Failure::negativeRepeatCount},
      {"most negative repeat count", "-2147483648*5\n", {1}, {}, Failure::negativeRepeatCount},
      {"pattern repeat count", "16#FFFFFFFF*5\n", {1}, {}, Failure::negativeRepeatCount},
      {"largest repeat count", "2147483647*5\n", {3}, {{5, 5, 5}}},
  };
  // Rows with an expected failure have no expected values, as their single request never ends.
  for (const ReaderCase& c : cases) expectCase(c);
}

TEST(FreeFormReader, MeetsTheEndOfTheData) {
  // A request needs a line to read even when it has no targets, so empty data fails with {0} as
  // well. A last line without LF is still complete: "5" satisfies the first request, and only the
  // second one meets the end.
  const ReaderCase cases[] = {
      {"empty data", "", {1}, {}, Failure::endOfFile},
      {"empty data, request without targets", "", {0}, {}, Failure::endOfFile},
      {"too few values", "1 2\n", {3}, {}, Failure::endOfFile},
      {"next request after the last line", "5\n", {1, 1}, {{5}}, Failure::endOfFile},
      {"next request after a last line without LF", "5", {1, 1}, {{5}}, Failure::endOfFile},
      {"only blank lines", "\n \n\n", {1}, {}, Failure::endOfFile},
  };
  for (const ReaderCase& c : cases) expectCase(c);
}

TEST(FreeFormReader, BoundsTheTokenLength) {
  // The longest token allowed: the zeros and the 7 together make kMaxTokenLength bytes. Leading
  // zeros keep the value at 7, so nothing but the length can make the next token fail.
  const std::string longest = std::string(kMaxTokenLength - 1, '0') + "7";
  const std::string tooLong = std::string(kMaxTokenLength, '0') + "7";
  // These digits would also overflow, yet tokenTooLong is expected: the length is judged before
  // the value. Inside quotes the same text is only of the wrong kind, as the bound does not apply
  // there, while inside parentheses it does.
  const std::string huge = std::string(5000, '1');
  const ReaderCase cases[] = {
      {"259 bytes", longest + "\n", {1}, {{7}}},
      {"260 bytes", tooLong + "\n", {1}, {}, Failure::tokenTooLong},
      {"5000 bytes", huge + "\n", {1}, {}, Failure::tokenTooLong},
      {"259 bytes across a block end", std::string(900, ' ') + longest + " 3\n", {2}, {{7, 3}}},
      {"260 bytes across a block end", std::string(900, ' ') + tooLong + "\n", {1}, {},
       Failure::tokenTooLong},
      {"260 bytes as a repeat count", tooLong + "*1\n", {1}, {}, Failure::tokenTooLong},
      {"259 bytes inside parentheses", "(" + longest + ")\n", {1}, {}, Failure::wrongKind},
      {"5000 bytes inside parentheses", "(" + huge + ")\n", {1}, {}, Failure::tokenTooLong},
      {"5000 bytes inside quotes", "'" + huge + "'\n", {1}, {}, Failure::wrongKind},
  };
  for (const ReaderCase& c : cases) expectCase(c);
}

// Every way of cutting the data into blocks must give the same values: the values, the
// separators, a CR LF pair and a repeat are moved across the block end one byte at a time.
TEST(FreeFormReader, ReadsAlikeWhereverABlockEnds) {
  const std::string tail = "123456 -78,,3*9 '' 16#fF\r\n2*\r\n5 / 8\n4\n";
  // The first request takes 123456, -78, a null between the commas, three 9s, a null for the empty
  // constant and 16#fF = 255. "2*" gives two nulls, the slash after 5 skips the second target and
  // discards the 8, and the last line gives 4.
  const Values expected = {{123456, -78, U, 9, 9, 9, U, 255}, {U, U}, {5, U}, {4}};
  // With shift 0 the blanks alone make up kFileBlockSize bytes; each step moves one more byte of
  // the tail in front of that boundary. At tail.size() the whole input is exactly that long, and
  // the two extra steps leave it one and two bytes shorter.
  for (int shift = 0; shift <= static_cast<int>(tail.size()) + 2; ++shift) {
    SCOPED_TRACE(shift);
    const std::string input = std::string(kFileBlockSize - shift, ' ') + tail;
    const testing::RequestsOutcome outcome = runRequests(input, {8, 2, 2, 1});
    EXPECT_FALSE(outcome.failure.has_value());
    EXPECT_EQ(outcome.values, expected);
  }
}

TEST(FreeFormReader, ReportsTheSourceName) {
  // Uses the overload that takes a ready source, since the one for plain text reports
  // "sampledata.txt".
  TextSource source = TextSource::fromBytes("abc\n", kConsoleName, TextSourceKind::standardInput);
  const testing::RequestsOutcome outcome = runRequests(source, {1});
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->code(), ErrorCode::invalidInteger);
  EXPECT_EQ(outcome.failure->arithmetic(), false);
  EXPECT_EQ(outcome.failure->operation(), ErrorOperation::read);
  // Spelled out instead of kConsoleName, so that a change of the constant's text fails here.
  EXPECT_EQ(outcome.failure->fileName(), "CON");
}

}  // namespace
}  // namespace vesculan
