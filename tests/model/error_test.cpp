/*
 * Walks the failure catalogue by casting the integers 0 to kLastFailure to Failure, then checks
 * what is derived from a failure: its number, group, message, ErrorCode and Error. The catalogue
 * tests hold the rules that the code values rest on, and the ErrorCode tests pin the resulting
 * values and names. The Error tests throw or build reports and read back the text and place a
 * caller sees.
 */
#include <set>
#include <span>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "model/failure_report.hpp"

namespace vesculan {
namespace {

// The loops below reach a failure only if Failure counts from 0 without gaps and this enumerator
// is its last. One added after it shows up as a mismatch with the size of errorCodes().
constexpr int kLastFailure = static_cast<int>(Failure::conditioningInvalid);

TEST(FailureCatalogue, NumbersAreFourDigitsAndDistinctWithinAGroup) {
  for (int first = 0; first <= kLastFailure; ++first) {
    const auto a = static_cast<Failure>(first);
    EXPECT_GE(failureNumber(a), 6000);
    EXPECT_LE(failureNumber(a), 6999);
    EXPECT_NE(std::string(failureMessage(a)), "");
    // Starting at first + 1 compares each pair once. Two groups may share a number, as 6101 does
    // for invalidInteger and invalidOperationFault.
    for (int second = first + 1; second <= kLastFailure; ++second) {
      const auto b = static_cast<Failure>(second);
      if (failureGroup(a) == failureGroup(b)) {
        EXPECT_NE(failureNumber(a), failureNumber(b)) << first << " and " << second;
      }
    }
  }
}

TEST(FailureCatalogue, EachFailureHasItsOwnCodeWithItsNumberGroupAndMessage) {
  std::set<ErrorCode> codes;
  for (int index = 0; index <= kLastFailure; ++index) {
    const auto failure = static_cast<Failure>(index);
    const ErrorCode code = failureCode(failure);
    // insert reports false in second when the code is already in the set, so two failures mapped
    // to one code fail here.
    EXPECT_TRUE(codes.insert(code).second) << index;
    EXPECT_EQ(errorNumber(code), failureNumber(failure)) << index;
    EXPECT_EQ(isArithmetic(code), failureGroup(failure) == FailureGroup::arithmetic) << index;
    EXPECT_STREQ(errorMessage(code), failureMessage(failure)) << index;
    const Error error = makeError(failure);
    EXPECT_EQ(error.code(), code);
    EXPECT_EQ(error.arithmetic(), isArithmetic(code));
  }
}

TEST(ErrorCode, EveryMemberIsListedOnceWithItsNameAndMessage) {
  const std::span<const ErrorCode> codes = errorCodes();
  EXPECT_EQ(codes.size(), static_cast<size_t>(kLastFailure + 1));
  std::set<std::string> names;
  for (const ErrorCode code : codes) {
    EXPECT_TRUE(names.insert(errorCodeName(code)).second) << errorCodeName(code);
    EXPECT_NE(std::string(errorCodeName(code)), "");
    EXPECT_NE(std::string(errorMessage(code)), "");
  }
  EXPECT_STREQ(errorCodeName(ErrorCode::cancelled), "cancelled");
  EXPECT_STREQ(errorCodeName(ErrorCode::divisionByZeroFault), "divisionByZeroFault");
  // 6999 lies in the permitted range but belongs to no member; the lookups must then give an empty
  // text, not a null pointer.
  EXPECT_STREQ(errorCodeName(static_cast<ErrorCode>(6999)), "");
  EXPECT_STREQ(errorMessage(static_cast<ErrorCode>(6999)), "");
}

TEST(ErrorCode, ValuesAreTheFailureNumbersWithTheArithmeticGroupApart) {
  struct Case {
    ErrorCode code;
    int32_t number;
    bool arithmetic;
  };
  const Case cases[] = {
      {ErrorCode::cancelled, 6607, false},          {ErrorCode::beyondBudget, 6608, false},
      {ErrorCode::invalidInteger, 6101, false},     {ErrorCode::invalidOperationFault, 6101, true},
      {ErrorCode::divisionByZeroFault, 6103, true}, {ErrorCode::overflowFault, 6104, true},
      {ErrorCode::outOfMemory, 6700, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorNumber(c.code), c.number);
    EXPECT_EQ(isArithmetic(c.code), c.arithmetic);
    // The offset keeps equal numbers apart: invalidInteger is stored as 6101,
    // invalidOperationFault as 6101 + kArithmeticCodeOffset.
    EXPECT_EQ(static_cast<int32_t>(c.code),
              c.arithmetic ? c.number + kArithmeticCodeOffset : c.number);
  }
  EXPECT_NE(ErrorCode::invalidInteger, ErrorCode::invalidOperationFault);
}

TEST(Error, IsAStandardExceptionNamingTheFileThePlaceAndWhatWentWrong) {
  try {
    throw makeFailureReport(Failure::invalidInteger, ErrorOperation::read, "soil.txt",
                            "'2.5' is not an integer class code")
        .at(1204, 17);
  } catch (const std::exception& caught) {
    EXPECT_STREQ(caught.what(), "soil.txt:1204:17: '2.5' is not an integer class code");
    // A cast to a reference throws std::bad_cast if the caught object is not an Error, which fails
    // the test.
    const auto& error = dynamic_cast<const Error&>(caught);
    EXPECT_EQ(error.code(), ErrorCode::invalidInteger);
    EXPECT_FALSE(error.arithmetic());
    EXPECT_EQ(error.line(), 1204);
    EXPECT_EQ(error.column(), 17);
    EXPECT_EQ(error.fileName(), "soil.txt");
    // The fixed message stays beside the detail.
    EXPECT_EQ(error.message(), "a character that is not allowed in an integer");
  }
  // With no file, place or detail given, what() is just the fixed message.
  EXPECT_STREQ(makeError(Failure::countCancelled).what(), "the count was cancelled");
}

TEST(Error, KeepsTheFileNameForFileOperationsOnly) {
  // The name passed in is dropped for the operations none and math, and kept for write.
  EXPECT_EQ(makeFailureReport(Failure::outOfMemory, ErrorOperation::none, "a.txt").fileName(), "");
  EXPECT_EQ(makeFailureReport(Failure::overflowFault, ErrorOperation::math, "a.txt").fileName(),
            "");
  EXPECT_EQ(makeFailureReport(Failure::diskFull, ErrorOperation::write, "a.txt").fileName(),
            "a.txt");
}

}  // namespace
}  // namespace vesculan
