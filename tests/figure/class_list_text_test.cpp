// The class lists people write, "1,3,5", "2-4", "1,4-6", read by the library for every door.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vesculan/error.hpp"
#include "vesculan/figure.hpp"

namespace vesculan {
namespace {

TEST(ClassListText, ReadsNumbersAndRangesUpToTheLargestClass) {
  // The result comes back in ascending order and without regard to spaces, so " 9 , 1-2" gives 1,
  // 2, 9. A range includes both of its ends.
  const std::pair<const char*, std::vector<int32_t>> cases[] = {{"1,3,5", {1, 3, 5}},
                                                                {"2-4", {2, 3, 4}},
                                                                {"1,4-6", {1, 4, 5, 6}},
                                                                {" 9 , 1-2", {1, 2, 9}},
                                                                {"200-201", {200, 201}}};
  for (const auto& [text, classes] : cases) EXPECT_EQ(parseClassList(text, 255), classes) << text;
  // Each text breaks one rule: nothing named, one past the limit of 255, a range running down, a
  // repeated class, and nothing between two commas.
  const std::pair<const char*, const char*> refused[] = {
      {"", "the list of classes is empty"},
      {"256", "\"256\" is not a class from 1 to 255"},
      {"2-1", "the range \"2-1\" runs backwards; write it 1-2"},
      {"1,1", "class 1 is named twice"},
      {"1,,2", "an empty item in \"1,,2\""}};
  for (const auto& [text, detail] : refused) {
    try {
      (void)parseClassList(text, 255);
      ADD_FAILURE() << text << ": accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::argumentOutOfRange);
      // The expected words need only occur somewhere in the detail, so text around them may change
      // without failing the test.
      EXPECT_NE(error.detail().find(detail), std::string::npos) << text << ": " << error.detail();
    }
  }
}

}  // namespace
}  // namespace vesculan
