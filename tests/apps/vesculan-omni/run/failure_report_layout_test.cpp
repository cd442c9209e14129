/*
 * Compares the bytes of failure reports with the exact text expected, from the leading line end to
 * the last one. Reports are built by makeFailureReport or directly as Error and mostly pass
 * through one helper, which checks the two ways of formatting against each other. The last test
 * calls the buffer version alone, to see where it stops.
 */
#include <string>

#include <gtest/gtest.h>

#include "model/failure_report.hpp"
#include "run/failure_report_layout.hpp"

namespace vesculan {
namespace {

std::string formatted(const Error& report) {
  char buffer[512];
  // The returned length sets the end of the string, because the formatter adds no terminating NUL.
  const std::string bytes(buffer, formatFailureReport(report, buffer, sizeof buffer));
  EXPECT_EQ(failureReportText(report), bytes);
  return bytes;
}

TEST(FormatFailureReport, LaysOutEachKindOfOperation) {
  struct Case {
    Error report;
    const char* expected;
  };
  // The operation decides the code line: file operations add their name and the file in
  // parentheses, math adds only its name and takes the letter M, and none leaves the code alone.
  const Case cases[] = {
      {makeFailureReport(Failure::endOfFile, ErrorOperation::read, "sampledata.txt"),
       "\r\nrun-time error F6501: READ(sampledata.txt)\r\n"
       "- end of file or of the typed input met while reading\r\n"},
      {makeFailureReport(Failure::invalidInteger, ErrorOperation::read, "CON"),
       "\r\nrun-time error F6101: READ(CON)\r\n- a character that is not allowed in an "
       "integer\r\n"},
      {makeFailureReport(Failure::openAccessDenied, ErrorOperation::open, "VesculanOmni_1.txt"),
       "\r\nrun-time error F6414: OPEN(VesculanOmni_1.txt)\r\n"
       "- access to the file is denied (or the name is a folder)\r\n"},
      {makeFailureReport(Failure::diskFull, ErrorOperation::close, "VesculanOmni_2.txt"),
       "\r\nrun-time error F6422: CLOSE(VesculanOmni_2.txt)\r\n- no space is left on the "
       "device\r\n"},
      {makeFailureReport(Failure::writeDenied, ErrorOperation::write, "VesculanOmni_3.txt"),
       "\r\nrun-time error F6421: WRITE(VesculanOmni_3.txt)\r\n"
       "- the system refused the write (access denied, locked region or device error)\r\n"},
      {makeFailureReport(Failure::divisionByZeroFault, ErrorOperation::math),
       "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
      {makeFailureReport(Failure::outOfMemory, ErrorOperation::none),
       "\r\nrun-time error F6700\r\n- not enough memory\r\n"},
      {Error(ErrorCode::lagWidthOutOfRange, ErrorOperation::none, {}, "a refused width"),
       "\r\nrun-time error F6604\r\n- a refused width\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatted(c.report), c.expected);
}

TEST(FormatFailureReport, FileOperationWithoutMessageEndsAfterTheCodeLine) {
  // The blanks around the file name are dropped, and the empty message leaves an empty line
  // without the "- ".
  const Error report(ErrorCode::readFailed, ErrorOperation::read, "  data.txt ", "");
  EXPECT_EQ(formatted(report), "\r\nrun-time error F6500: READ(data.txt)\r\n\r\n");
}

TEST(FormatFailureReport, GroupLettersTellTheSameDigitsApart) {
  const std::string general =
      formatted(makeFailureReport(Failure::invalidInteger, ErrorOperation::read, "CON"));
  const std::string arithmetic =
      formatted(makeFailureReport(Failure::invalidOperationFault, ErrorOperation::math));
  // The line end and "run-time error " take 2 + 15 = 17 bytes, so the five-character code ends at
  // byte 22.
  EXPECT_NE(general.substr(0, 22), arithmetic.substr(0, 22));
  EXPECT_EQ(general.substr(17, 5), "F6101");
  EXPECT_EQ(arithmetic.substr(17, 5), "M6101");
}

TEST(FormatFailureReport, ShowsTheFixedMessageNotTheDetail) {
  Error error = makeFailureReport(Failure::invalidInteger, ErrorOperation::read, "soil.txt",
                                  "'2.5' is not an integer class code");
  // Neither the detail above nor these two numbers may show up in the report.
  error.at(1204, 17);
  EXPECT_EQ(formatted(error),
            "\r\nrun-time error F6101: READ(soil.txt)\r\n"
            "- a character that is not allowed in an integer\r\n");
}

TEST(FormatFailureReport, CutsAtTheCapacityWithoutWritingBeyond) {
  const Error error = makeFailureReport(Failure::outOfMemory, ErrorOperation::none);
  char buffer[12];
  buffer[10] = 'x';
  buffer[11] = 'y';
  // The capacity is two less than the buffer, leaving two marker bytes behind it. The result is
  // the number of bytes written, not the length of the whole report.
  EXPECT_EQ(formatFailureReport(error, buffer, 10), 10u);
  EXPECT_EQ(std::string(buffer, 10), "\r\nrun-time");
  EXPECT_EQ(buffer[10], 'x');
  EXPECT_EQ(buffer[11], 'y');
}

}  // namespace
}  // namespace vesculan
