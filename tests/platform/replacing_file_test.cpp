/*
 * Drives a ReplacingFile through its steps in real scratch folders and checks what is left on disk
 * after success, failure and abandonment. The steps have a fixed order: create, write,
 * finishWriting, then replaceTarget, and each returns 0 or an errno value. Until the last step
 * succeeds the target keeps its old content, and the new bytes sit in a temporary file in the same
 * folder. Listing the folder's entries is therefore how the tests detect a leftover. The cases
 * that need a full or read-only disk mount a small file system and are skipped where that is not
 * possible.
 */
#include "platform/replacing_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.hpp"
#include "support/small_file_system.hpp"

namespace vesculan::platform {
namespace {

using testing::ScratchFolder;
using testing::SmallFileSystem;

// Writes bytes through a ReplacingFile onto target; the first step's failure, or 0.
int replaceWith(const std::string& target, const std::string& bytes) {
  // An early return destroys this object, which removes its temporary file, so a failed step needs
  // no cleanup here.
  ReplacingFile file;
  if (const int error = file.create(target); error != 0) return error;
  if (const int error = file.write(bytes); error != 0) return error;
  if (const int error = file.finishWriting(); error != 0) return error;
  return file.replaceTarget();
}

TEST(ReplacingFile, ACompleteWriteReplacesTheTargetAndLeavesNothingBeside) {
  ScratchFolder folder;
  // The old content is far longer than the new 4 bytes, so any of it left behind would show in the
  // comparison below.
  folder.write("target", std::string(5000, 'x'));
  ASSERT_EQ(replaceWith((folder / "target").string(), "new\n"), 0);
  EXPECT_EQ(folder.read("target"), "new\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});

  // A new target gets the mode any new file gets under the umask.
  const mode_t mask = ::umask(027);
  // The result is only asserted after the mask is restored, because a failing ASSERT returns at
  // once and the umask belongs to the whole process. The empty content also covers a file without
  // a single write of bytes. The mode expected below is 0666 without the bits of 027, which is
  // 0640.
  const int error = replaceWith((folder / "new").string(), "");
  ::umask(mask);
  ASSERT_EQ(error, 0);
  struct stat status {};
  ASSERT_EQ(::stat((folder / "new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(ReplacingFile, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  ScratchFolder folder;
  // A folder as the target lets every step up to the rename succeed, since a file cannot be
  // renamed onto a folder.
  std::filesystem::create_directory(folder / "taken");
  folder.write("taken/inside", "kept");
  ReplacingFile file;
  ASSERT_EQ(file.create((folder / "taken").string()), 0);
  ASSERT_EQ(file.write("new"), 0);
  ASSERT_EQ(file.finishWriting(), 0);
  EXPECT_EQ(file.replaceTarget(), EISDIR);
  // The failed replaceTarget has already given up the temporary file; no call to abandon is
  // needed.
  EXPECT_EQ(file.temporaryPath(), "");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken"});
  EXPECT_EQ(folder.read("taken/inside"), "kept");
}

TEST(ReplacingFile, RefusesStepsOutOfOrderAndAPlaceThatCannotTakeIt) {
  ScratchFolder folder;
  ReplacingFile file;
  EXPECT_EQ(file.write("x"), EBADF);
  EXPECT_EQ(file.finishWriting(), EBADF);
  EXPECT_EQ(file.replaceTarget(), EBADF);
  EXPECT_EQ(file.create(""), ENOENT);
  EXPECT_EQ(file.create((folder / "missing" / "target").string()), ENOENT);
  EXPECT_EQ(file.temporaryPath(), "");
  ASSERT_EQ(file.create((folder / "target").string()), 0);
  // One object handles one replacement at a time: a second create is refused while the first is
  // still open, and the first stays usable.
  EXPECT_EQ(file.create((folder / "target").string()), EBUSY);
  EXPECT_EQ(file.replaceTarget(), EBADF);  // not finished yet
  file.abandon();
  EXPECT_TRUE(folder.entries().empty());
}

TEST(ReplacingFile, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  SmallFileSystem disk("size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const ScratchFolder& folder = disk.folder();
  folder.write("target", "old");
  const std::string target = (folder / "target").string();
  // 1 MiB cannot fit in 64 KiB, so one of the steps must report ENOSPC; replaceWith passes on
  // whichever does so first.
  EXPECT_EQ(replaceWith(target, std::string(1 << 20, 'x')), ENOSPC);
  EXPECT_EQ(folder.read("target"), "old");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
}

TEST(ReplacingFile, LeavesNoTemporaryFileWhenAbandonedOrDestroyed) {
  ScratchFolder folder;
  folder.write("target", "old");
  const std::string target = (folder / "target").string();
  {
    ReplacingFile file;
    ASSERT_EQ(file.create(target), 0);
    ASSERT_EQ(file.write("new"), 0);
    // The target and the temporary file beside it.
    EXPECT_EQ(folder.entries().size(), 2u);
  }  // never finished: gone with its object
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
  ReplacingFile file;
  ASSERT_EQ(file.create(target), 0);
  ASSERT_EQ(file.write("new"), 0);
  ASSERT_EQ(file.finishWriting(), 0);
  file.abandon();
  EXPECT_EQ(folder.read("target"), "old");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
}

TEST(ReplacingFile, ChecksAFolderForWritingWithoutLeavingAFile) {
  ScratchFolder folder;
  EXPECT_EQ(checkFolderWritable(folder.path().string()), 0);
  EXPECT_TRUE(folder.entries().empty());
  EXPECT_EQ(checkFolderWritable((folder / "missing").string()), ENOENT);
  folder.write("file", "");
  EXPECT_EQ(checkFolderWritable((folder / "file").string()), ENOTDIR);

  // The mount comes last so that the checks above still run where mounting is impossible and the
  // rest is skipped.
  SmallFileSystem disk("size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  ASSERT_TRUE(disk.remountReadOnly()) << std::strerror(errno);
  EXPECT_EQ(checkFolderWritable(disk.folder().path().string()), EROFS);
}

TEST(ReplacingFile, TellsAnExistingFolder) {
  ScratchFolder folder;
  folder.write("file", "");
  // The link points back at the scratch folder itself, which shows that links are followed to what
  // they name.
  std::filesystem::create_directory_symlink(folder.path(), folder / "link");
  EXPECT_TRUE(isExistingFolder(folder.path().string()));
  EXPECT_TRUE(isExistingFolder((folder / "link").string()));
  EXPECT_FALSE(isExistingFolder((folder / "file").string()));
  EXPECT_FALSE(isExistingFolder((folder / "missing").string()));
}

}  // namespace
}  // namespace vesculan::platform
