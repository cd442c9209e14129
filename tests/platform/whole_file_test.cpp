/*
 * Reads files of several kinds through readWholeFile and compares the outcome, the error, the
 * stated size and the bytes. The limit is inclusive, and it holds for the bytes really read as
 * well as for the size the file system states.
 */
#include "vesculan/files.hpp"

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/program_run.hpp"

namespace vesculan::platform {
namespace {

using testing::ScratchFolder;

TEST(WholeFile, ReadsARegularFileUpToTheLimit) {
  ScratchFolder folder;
  // The explicit length keeps the zero byte and what follows it; without it the string would end
  // after "a".
  const std::string bytes("a\0b\r\n", 5);
  folder.write("five", bytes);
  folder.write("large", "");
  std::filesystem::resize_file(folder / "large", 1 << 20);  // sparse, costs no space
  const struct {
    std::string path;
    size_t maxBytes;
    WholeFileOutcome outcome;
    int error;
    // Set for regular files even when they are too large, and 0 for the other rows.
    uint64_t statedSize;
  } cases[] = {
      {(folder / "five").string(), 5, WholeFileOutcome::read, 0, 5},
      {(folder / "five").string(), 4, WholeFileOutcome::tooLarge, 0, 5},
      {(folder / "large").string(), 1000, WholeFileOutcome::tooLarge, 0, 1 << 20},
      {(folder / "missing").string(), 5, WholeFileOutcome::cannotOpen, ENOENT, 0},
      {folder.path().string(), 5, WholeFileOutcome::isFolder, 0, 0},
      {"/dev/null", 5, WholeFileOutcome::notRegularFile, 0, 0},
  };
  for (const auto& test : cases) {
    const WholeFileContent content = readWholeFile(test.path, test.maxBytes);
    EXPECT_EQ(content.outcome, test.outcome) << test.path;
    EXPECT_EQ(content.error, test.error) << test.path;
    EXPECT_EQ(content.statedSize, test.statedSize) << test.path;
    // An outcome other than read must come with no bytes at all, not with a part of the file.
    EXPECT_EQ(content.bytes, test.outcome == WholeFileOutcome::read ? bytes : "") << test.path;
  }
}

TEST(WholeFile, StopsAtTheLimitWhenTheFileGrowsWhileRead) {
  // A file whose stated size is 0 but whose reads go on: what /proc offers.
  const WholeFileContent small = readWholeFile("/proc/self/status", 10);
  EXPECT_EQ(small.outcome, WholeFileOutcome::tooLarge);
  const WholeFileContent whole = readWholeFile("/proc/self/status", 1 << 20);
  EXPECT_EQ(whole.outcome, WholeFileOutcome::read);
  // A search limited to position 0 tests for a prefix.
  EXPECT_EQ(whole.bytes.rfind("Name:", 0), 0u) << whole.bytes;
}

}  // namespace
}  // namespace vesculan::platform
