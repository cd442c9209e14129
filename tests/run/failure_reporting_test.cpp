/*
 * Pins down the exact text of failure reports and the numbering behind them. makeFailureReport
 * combines a failure, an operation and, for file operations, a name; formatFailureReport lays the
 * result out in a buffer, which the tests compare as a string. A further test goes through the
 * catalogue of failures and checks that the numbers have four digits and that none is used twice
 * within a group.
 */
#include "run/failure_reporting.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vesculan {
namespace {

std::string formatted(const FailureReport& report) {
  char buffer[512];
  // The string is built from the length that formatFailureReport returns, so the comparison covers
  // exactly the characters it reports as written.
  return std::string(buffer, formatFailureReport(report, buffer, sizeof buffer));
}

TEST(FormatFailureReport, LaysOutEachKindOfOperation) {
  struct Case {
    FailureReport report;
    const char* expected;
  };
  const Case cases[] = {
      {makeFailureReport(Failure::endOfFile, FailureOperation::read, "sampledata.txt"),
       "\r\nrun-time error F6501: READ(sampledata.txt)\r\n"
       "- end of file or of the typed input met while reading\r\n"},
      {makeFailureReport(Failure::invalidInteger, FailureOperation::read, "CON"),
       "\r\nrun-time error F6101: READ(CON)\r\n- a character that is not allowed in an integer\r\n"},
      {makeFailureReport(Failure::openAccessDenied, FailureOperation::open, "VesculanOmni_1.txt"),
       "\r\nrun-time error F6414: OPEN(VesculanOmni_1.txt)\r\n"
       "- access to the file is denied (or the name is a folder)\r\n"},
      {makeFailureReport(Failure::diskFull, FailureOperation::close, "VesculanOmni_2.txt"),
       "\r\nrun-time error F6422: CLOSE(VesculanOmni_2.txt)\r\n- no space is left on the device\r\n"},
      {makeFailureReport(Failure::writeDenied, FailureOperation::write, "VesculanOmni_3.txt"),
       "\r\nrun-time error F6421: WRITE(VesculanOmni_3.txt)\r\n"
       "- the system refused the write (access denied, locked region or device error)\r\n"},
      {makeFailureReport(Failure::divisionByZeroFault, FailureOperation::math),
       "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
      {makeFailureReport(Failure::outOfMemory, FailureOperation::none),
       "\r\nrun-time error F6700\r\n- not enough memory\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatted(c.report), c.expected);
}

TEST(FormatFailureReport, FileOperationWithoutMessageEndsAfterTheCodeLine) {
  // The blanks around the name are there to be dropped: the report shows READ(data.txt).
  FailureReport report = makeFailureReport(Failure::readFailed, FailureOperation::read, "  data.txt ");
  // Without a message the second line is not left out but stays empty, hence the two line ends in
  // a row.
  report.message.clear();
  EXPECT_EQ(formatted(report), "\r\nrun-time error F6500: READ(data.txt)\r\n\r\n");
}

TEST(FormatFailureReport, GroupLettersTellTheSameDigitsApart) {
  const std::string general =
      formatted(makeFailureReport(Failure::invalidInteger, FailureOperation::read, "CON"));
  const std::string arithmetic =
      formatted(makeFailureReport(Failure::invalidOperationFault, FailureOperation::math));
  // The line end takes 2 characters and "run-time error " 15, so the code stands at 17 to 21, and
  // the first 22 characters end with it.
  EXPECT_NE(general.substr(0, 22), arithmetic.substr(0, 22));
  EXPECT_EQ(general.substr(17, 5), "F6101");
  EXPECT_EQ(arithmetic.substr(17, 5), "M6101");
}

TEST(FailureCatalogue, NumbersAreFourDigitsAndDistinctWithinAGroup) {
  // Goes through the values by number, so the enumerators have to be consecutive from 0, and one
  // placed after countVerificationFailed would not be checked.
  for (int first = 0; first <= static_cast<int>(Failure::countVerificationFailed); ++first) {
    const auto a = static_cast<Failure>(first);
    EXPECT_GE(failureNumber(a), 6000);
    EXPECT_LE(failureNumber(a), 6999);
    EXPECT_NE(std::string(failureMessage(a)), "");
    for (int second = first + 1; second <= static_cast<int>(Failure::countVerificationFailed);
         ++second) {
      const auto b = static_cast<Failure>(second);
      // Numbers may repeat across groups, as in F6101 and M6101, because the letter tells them
      // apart.
      if (failureGroup(a) == failureGroup(b)) {
        EXPECT_NE(failureNumber(a), failureNumber(b)) << first << " and " << second;
      }
    }
  }
}

}  // namespace
}  // namespace vesculan
