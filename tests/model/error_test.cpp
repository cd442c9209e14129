#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "model/failure_report.hpp"

namespace vesculan {
namespace {

std::string formatted(const Error& report) {
  char buffer[512];
  const std::string bytes(buffer, formatFailureReport(report, buffer, sizeof buffer));
  EXPECT_EQ(report.report(), bytes);
  return bytes;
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
  const Error report(6500, false, ErrorOperation::read, "  data.txt ", "");
  EXPECT_EQ(formatted(report), "\r\nrun-time error F6500: READ(data.txt)\r\n\r\n");
}

TEST(FormatFailureReport, GroupLettersTellTheSameDigitsApart) {
  const std::string general =
      formatted(makeFailureReport(Failure::invalidInteger, FailureOperation::read, "CON"));
  const std::string arithmetic =
      formatted(makeFailureReport(Failure::invalidOperationFault, FailureOperation::math));
  EXPECT_NE(general.substr(0, 22), arithmetic.substr(0, 22));
  EXPECT_EQ(general.substr(17, 5), "F6101");
  EXPECT_EQ(arithmetic.substr(17, 5), "M6101");
}

TEST(FailureCatalogue, NumbersAreFourDigitsAndDistinctWithinAGroup) {
  for (int first = 0; first <= static_cast<int>(Failure::figureFailed); ++first) {
    const auto a = static_cast<Failure>(first);
    EXPECT_GE(failureNumber(a), 6000);
    EXPECT_LE(failureNumber(a), 6999);
    EXPECT_NE(std::string(failureMessage(a)), "");
    for (int second = first + 1; second <= static_cast<int>(Failure::figureFailed);
         ++second) {
      const auto b = static_cast<Failure>(second);
      if (failureGroup(a) == failureGroup(b)) {
        EXPECT_NE(failureNumber(a), failureNumber(b)) << first << " and " << second;
      }
    }
  }
}

TEST(Error, IsAStandardExceptionNamingTheFileThePlaceAndWhatWentWrong) {
  try {
    throw makeFailureReport(Failure::invalidInteger, ErrorOperation::read, "soil.txt",
                            "'2.5' is not an integer class code")
        .at(1204, 17);
  } catch (const std::exception& caught) {
    EXPECT_STREQ(caught.what(), "soil.txt:1204:17: '2.5' is not an integer class code");
    const auto& error = dynamic_cast<const Error&>(caught);
    EXPECT_EQ(error.code(), 6101);
    EXPECT_FALSE(error.arithmetic());
    EXPECT_EQ(error.line(), 1204);
    // The console's report keeps the fixed message.
    EXPECT_EQ(error.report(),
              "\r\nrun-time error F6101: READ(soil.txt)\r\n"
              "- a character that is not allowed in an integer\r\n");
  }
  EXPECT_STREQ(makeError(Failure::countCancelled).what(), "the count was cancelled");
}

}  // namespace
}  // namespace vesculan
