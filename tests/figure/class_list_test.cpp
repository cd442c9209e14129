// The classes of a figure of result files: checked against the files, described shortly.

#include "figure/class_list.hpp"

#include <string>

#include <gtest/gtest.h>

#include "figure/plot_error.hpp"

namespace vesculan::plot {
namespace {

TEST(ClassList, IsCheckedAgainstTheFilesAndDescribedShortly) {
  EXPECT_NO_THROW(checkClassesPresent({1, 9}, 9));
  try {
    checkClassesPresent({2, 12}, 9);
    ADD_FAILURE();
  } catch (const PlotError& error) {
    EXPECT_EQ(std::string(error.what()),
              "--classes: class 12 is not in the result files, which hold classes 1 to 9");
  }
  EXPECT_EQ(describeClasses({1, 2, 3, 4, 7, 9, 10, 12, 13, 14}), "1-4, 7, 9, 10, 12-14");
  EXPECT_EQ(describeClasses({5}), "5");
}

}  // namespace
}  // namespace vesculan::plot
