#include "process_setup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace vesculan::platform {
namespace {

bool isNullDevice(int descriptor) {
  struct stat opened {};
  struct stat null {};
  return ::fstat(descriptor, &opened) == 0 && ::stat("/dev/null", &null) == 0 &&
         opened.st_rdev == null.st_rdev && S_ISCHR(opened.st_mode);
}

// Each in a child process of its own (a death test's), which changes its descriptors and
// signals for good.
TEST(ProcessSetup, ReopensClosedStandardDescriptorsOntoTheNullDevice) {
  EXPECT_EXIT(
      {
        struct stat before {};
        struct stat after {};
        ::fstat(1, &before);
        ::close(0);
        reopenClosedStandardDescriptors();
        ::fstat(1, &after);
        const int next = ::open("/dev/null", O_RDONLY);  // what the run opens lands above 2
        const bool kept = before.st_dev == after.st_dev && before.st_ino == after.st_ino;
        _exit(isNullDevice(0) && kept && next > 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ProcessSetup, AReaderGoneAwayFailsTheWriteInsteadOfEndingTheProcess) {
  EXPECT_EXIT(
      {
        ignoreBrokenPipe();
        int ends[2];
        if (::pipe(ends) != 0) _exit(2);
        ::close(ends[0]);
        const bool failed = ::write(ends[1], "x", 1) == -1 && errno == EPIPE;
        _exit(failed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vesculan::platform
