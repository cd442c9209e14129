/*
 * Sends bytes through a pipe with the write helpers, collects them with the block reader, and
 * checks that failing calls on descriptor -1 report EBADF.
 */
#include "platform/raw_io.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace vesculan::platform {
namespace {

// A pipe, closed at the end of the scope.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    for (const int end : ends) {
      if (end >= 0) ::close(end);
    }
  }
  int ends[2] = {-1, -1};
};

TEST(RawIo, WritesEveryByteAndReadsThemBack) {
  Pipe pipe;
  EXPECT_EQ(writeAll(pipe.ends[1], "one ", 4), 0);
  EXPECT_EQ(writeAllGathered(pipe.ends[1], "two ", 4, "three", 5), 0);
  EXPECT_EQ(closeDescriptor(pipe.ends[1]), 0);
  // The destructor skips negative ends, so this keeps it from closing the descriptor a second
  // time.
  pipe.ends[1] = -1;
  std::string read;
  char buffer[3];
  int error = 0;
  // The 13 bytes come in blocks of at most 3. The loop ends at 0, which a pipe gives only once its
  // write end is closed.
  for (ssize_t count; (count = readBlock(pipe.ends[0], buffer, sizeof buffer, &error)) > 0;) {
    read.append(buffer, static_cast<size_t>(count));
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(read, "one two three");
}

TEST(RawIo, GivesTheSystemsReason) {
  int error = 0;
  char buffer[1];
  EXPECT_EQ(readBlock(-1, buffer, 1, &error), -1);
  EXPECT_EQ(error, EBADF);
  EXPECT_EQ(writeAll(-1, "x", 1), EBADF);
  EXPECT_EQ(writeAllGathered(-1, "x", 1, "y", 1), EBADF);
  EXPECT_EQ(closeDescriptor(-1), EBADF);
  writeIgnoringResult(-1, "x", 1);
}

}  // namespace
}  // namespace vesculan::platform
