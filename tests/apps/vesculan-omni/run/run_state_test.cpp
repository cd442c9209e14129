/*
 * Pins the run's open-file capacity to 61 and expects no file open at first.
 */
#include <gtest/gtest.h>

#include "run/run_state.hpp"

namespace vesculan {
namespace {

TEST(RunState, TheRunKeepsAtMost61FilesOpen) {
  EXPECT_EQ(kMaxRunOpenFiles, 61);
  EXPECT_EQ(runOpenFiles().capacity(), kMaxRunOpenFiles);
  EXPECT_EQ(runOpenFiles().size(), 0);
}

}  // namespace
}  // namespace vesculan
