/*
 * Checks that the usable core count equals the size of the affinity mask, before and after
 * narrowing it to one core.
 */
#include "vesculan/threads.hpp"

#include <sched.h>

#include <gtest/gtest.h>

namespace vesculan::platform {
namespace {

TEST(UsableCoreCount, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(usableCoreCount(), CPU_COUNT(&saved));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  // A core from the saved mask is known to be permitted here.
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usableCoreCount(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
}  // namespace vesculan::platform
