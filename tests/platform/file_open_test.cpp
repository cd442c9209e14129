/*
 * Opens, creates and empties real files, and checks the descriptor, the mode and the errno value
 * that come back. Failures are returned, not thrown: an open gives -1 with the error beside it,
 * and cutToZeroLength returns the error itself. Descriptors that were opened are closed by the
 * test that asked for them. The read-only case needs a small file system of its own and is skipped
 * where none can be mounted.
 */
#include "platform/file_open.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/raw_io.hpp"
#include "support/program_run.hpp"
#include "support/small_file_system.hpp"

namespace vesculan::platform {
namespace {

using testing::ScratchFolder;
using testing::SmallFileSystem;

// Returns -1 when fstat fails, so that a failure is not taken for an empty file.
off_t sizeOf(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 ? status.st_size : -1;
}

TEST(FileOpen, CreatesAMissingFileAndOpensAnExistingOneUnchanged) {
  ScratchFolder folder;
  const std::string path = (folder / "file").string();
  OpenedFile created = openWithFallbacks(path.c_str());
  ASSERT_GE(created.descriptor, 0) << std::strerror(created.error);
  EXPECT_EQ(created.mode, OpenedMode::readWrite);
  EXPECT_FALSE(created.existedBefore);
  EXPECT_TRUE(created.isRegularFile);
  // These four bytes let the second open show that it does not truncate: the size must still be 4.
  ASSERT_EQ(writeAll(created.descriptor, "kept", 4), 0);
  EXPECT_EQ(closeDescriptor(created.descriptor), 0);

  OpenedFile existing = openWithFallbacks(path.c_str());
  ASSERT_GE(existing.descriptor, 0);
  EXPECT_TRUE(existing.existedBefore);
  EXPECT_EQ(sizeOf(existing.descriptor), 4);
  closeDescriptor(existing.descriptor);

  OpenedFile device = openWithFallbacks("/dev/null");
  ASSERT_GE(device.descriptor, 0);
  EXPECT_FALSE(device.isRegularFile);
  closeDescriptor(device.descriptor);
}

TEST(FileOpen, RefusesAFolderAndAPlaceThatCannotBeOpened) {
  ScratchFolder folder;
  const OpenedFile refused = openWithFallbacks(folder.path().c_str());
  EXPECT_EQ(refused.descriptor, -1);
  EXPECT_EQ(refused.error, EISDIR);
  // A missing file would be created, but a missing parent folder is not, hence ENOENT.
  const OpenedFile missing = openWithFallbacks((folder / "missing" / "file").c_str());
  EXPECT_EQ(missing.descriptor, -1);
  EXPECT_EQ(missing.error, ENOENT);

  int error = 0;
  EXPECT_EQ(openForReading(folder.path().c_str(), &error), -1);
  EXPECT_EQ(error, EISDIR);
  // Opening for reading creates nothing, so here a missing last name is already an error.
  EXPECT_EQ(openForReading((folder / "missing").c_str(), &error), -1);
  EXPECT_EQ(error, ENOENT);
}

TEST(FileOpen, FallsBackToReadingOnAReadOnlyFileSystem) {
  SmallFileSystem disk("size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  // Must come before the remount, after which nothing can be written.
  disk.folder().write("file", "old");
  ASSERT_TRUE(disk.remountReadOnly()) << std::strerror(errno);
  const OpenedFile opened = openWithFallbacks((disk.folder() / "file").c_str());
  ASSERT_GE(opened.descriptor, 0) << std::strerror(opened.error);
  EXPECT_EQ(opened.mode, OpenedMode::readOnly);
  EXPECT_TRUE(opened.existedBefore);
  EXPECT_EQ(cutToZeroLength(opened.descriptor), EINVAL);  // not open for writing
  closeDescriptor(opened.descriptor);
  // With no file to fall back to, the error is EROFS from the attempt to create it, not ENOENT
  // from a later attempt to read.
  const OpenedFile created = openWithFallbacks((disk.folder() / "new").c_str());
  EXPECT_EQ(created.descriptor, -1);
  EXPECT_EQ(created.error, EROFS);
}

TEST(FileOpen, CutsARegularFileAndLeavesAnythingElse) {
  ScratchFolder folder;
  folder.write("file", "content");
  const int file = ::open((folder / "file").c_str(), O_RDWR);
  ASSERT_GE(file, 0);
  EXPECT_EQ(cutToZeroLength(file), 0);
  EXPECT_EQ(sizeOf(file), 0);
  closeDescriptor(file);

  folder.write("empty", "");
  const int empty = ::open((folder / "empty").c_str(), O_RDONLY);
  ASSERT_GE(empty, 0);
  EXPECT_EQ(cutToZeroLength(empty), 0);  // nothing to cut, even read-only
  closeDescriptor(empty);
  // ftruncate would refuse a device with EINVAL, so the 0 shows that anything but a regular file
  // is left alone.
  const int device = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(device, 0);
  EXPECT_EQ(cutToZeroLength(device), 0);
  closeDescriptor(device);
  EXPECT_EQ(cutToZeroLength(-1), EBADF);
}

}  // namespace
}  // namespace vesculan::platform
