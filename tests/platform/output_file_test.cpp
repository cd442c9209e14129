/*
 * Checks that an output file replaces its target completely or leaves it as it was, using real
 * files, links, devices and permissions. An OutputFile goes through create, write, finishWriting
 * and replaceTarget in that order; abandon or the destructor drops it before the last step.
 * Normally the bytes go to a temporary file beside the target, which is then renamed over it.
 * Targets that a rename would spoil, such as devices, FIFOs and files with several names, are
 * written directly instead. Each step returns 0 or an errno value, and the tests list the folder
 * afterwards to find leftovers.
 */
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.hpp"
#include "support/small_file_system.hpp"
#include "vesculan/files.hpp"

namespace vesculan {
namespace {

using testing::ScratchFolder;
using testing::SmallFileSystem;

// Writes bytes through an OutputFile onto target; the first step's failure, or 0.
int replaceWith(const std::string& target, const std::string& bytes) {
  return writeOutputFile(target, bytes);
}

// The result of writing bytes onto target as the unprivileged user "nobody" (in a forked
// child when the test runs as root, so that permissions hold), or -1 when that user cannot
// be taken.
int replaceAsUnprivilegedUser(const std::string& target, const std::string& bytes) {
  // Root passes permission checks, so it has to give up its identity first. That cannot be undone
  // in the same process, hence the child.
  if (::geteuid() != 0) return replaceWith(target, bytes);
  const pid_t child = ::fork();
  if (child == 0) {
    // The groups must go before the user, because after setuid the process may no longer change
    // them. 255 marks a failed change of user, and _exit keeps the child from running the test
    // program's exit handlers or flushing its copied buffers.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
    ::_exit(replaceWith(target, bytes));
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) == 255) {
    return -1;
  }
  // An exit status keeps only eight bits, which is enough for the errno values expected here, such
  // as EACCES.
  return WEXITSTATUS(status);
}

// Follows links and returns 0 when stat fails. An equal inode before and after a write means the
// file was written in place, not replaced.
ino_t inodeOf(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Keeps the permission, set-id and sticky bits and drops the file type. Returns 0 when stat fails.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(OutputFile, ACompleteWriteReplacesTheTargetAndLeavesNothingBeside) {
  ScratchFolder folder;
  // Longer than the new content, so that a tail of old bytes would show.
  folder.write("target", std::string(5000, 'x'));
  ASSERT_EQ(replaceWith((folder / "target").string(), "new\n"), 0);
  EXPECT_EQ(folder.read("target"), "new\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});

  // A new target gets the mode any new file gets under the umask.
  const mode_t mask = ::umask(027);
  const int error = replaceWith((folder / "new").string(), "");
  ::umask(mask);
  ASSERT_EQ(error, 0);
  struct stat status {};
  ASSERT_EQ(::stat((folder / "new").c_str(), &status), 0);
  // 0666 without the bits of 027 leaves 0640. The umask was put back before the first assertion,
  // since a failed ASSERT returns at once.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(OutputFile, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  ScratchFolder folder;
  OutputFile file;
  ASSERT_EQ(file.create((folder / "taken").string()), 0);
  ASSERT_EQ(file.write("new"), 0);
  ASSERT_EQ(file.finishWriting(), 0);
  // A folder that takes the target's place meanwhile cannot be replaced.
  std::filesystem::create_directory(folder / "taken");
  folder.write("taken/inside", "kept");
  // rename cannot put a file in place of a folder. The failed step also has to remove the
  // temporary file, which the empty path and the folder listing confirm.
  EXPECT_EQ(file.replaceTarget(), EISDIR);
  EXPECT_EQ(file.temporaryPath(), "");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken"});
  EXPECT_EQ(folder.read("taken/inside"), "kept");
}

TEST(OutputFile, RefusesStepsOutOfOrderAndAPlaceThatCannotTakeIt) {
  ScratchFolder folder;
  OutputFile file;
  EXPECT_EQ(file.write("x"), EBADF);
  EXPECT_EQ(file.finishWriting(), EBADF);
  EXPECT_EQ(file.replaceTarget(), EBADF);
  EXPECT_EQ(file.create(""), ENOENT);
  EXPECT_EQ(file.create((folder / "missing" / "target").string()), ENOENT);
  EXPECT_EQ(file.temporaryPath(), "");
  // The failed calls above must leave the object unused, so that this create still succeeds. Once
  // it holds a file, another create gives EBUSY and does not drop the first.
  ASSERT_EQ(file.create((folder / "target").string()), 0);
  EXPECT_EQ(file.create((folder / "target").string()), EBUSY);
  EXPECT_EQ(file.replaceTarget(), EBADF);  // not finished yet
  file.abandon();
  EXPECT_TRUE(folder.entries().empty());
}

TEST(OutputFile, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  SmallFileSystem disk("size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const ScratchFolder& folder = disk.folder();
  folder.write("target", "old");
  const std::string target = (folder / "target").string();
  // 1 << 20 is 1048576 bytes, sixteen times what the disk holds, so the write fails partway. The
  // old file survives because those bytes went elsewhere.
  EXPECT_EQ(replaceWith(target, std::string(1 << 20, 'x')), ENOSPC);
  EXPECT_EQ(folder.read("target"), "old");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
  // Without an old file, no partial one may appear under the new name either.
  EXPECT_EQ(replaceWith((folder / "new").string(), std::string(1 << 20, 'x')), ENOSPC);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
}

TEST(OutputFile, AReplacedFileKeepsItsMode) {
  ScratchFolder folder;
  // 0750 has execute bits that a newly created file would not get from 0666 under any umask, so
  // the mode has to be taken from the old file.
  for (const mode_t mode : {0600u, 0644u, 0750u, 0444u}) {
    folder.write("target", "old");
    ASSERT_EQ(::chmod((folder / "target").c_str(), mode), 0);
    ASSERT_EQ(replaceWith((folder / "target").string(), "new"), 0) << std::oct << mode;
    EXPECT_EQ(folder.read("target"), "new");
    EXPECT_EQ(modeOf(folder / "target"), mode) << std::oct << mode;
    ASSERT_EQ(::chmod((folder / "target").c_str(), 0644), 0);
  }
}

TEST(OutputFile, ALinkIsFollowedAndStaysALink) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "real");
  folder.write("real/target", "old");
  std::filesystem::create_symlink("real/target", folder / "link");
  std::filesystem::create_symlink("link", folder / "link-to-link");
  std::filesystem::create_symlink("real/missing", folder / "dangling");
  // Passes through two links to real/target. Renaming onto the given name would replace the link
  // itself and leave real/target old.
  ASSERT_EQ(replaceWith((folder / "link-to-link").string(), "new"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link-to-link"));
  EXPECT_EQ(folder.read("real/target"), "new");
  // A link to a missing file creates that file.
  ASSERT_EQ(replaceWith((folder / "dangling").string(), "made"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "dangling"));
  EXPECT_EQ(folder.read("real/missing"), "made");
  // real, link, link-to-link and dangling. A temporary file left beside the links would make five.
  EXPECT_EQ(folder.entries().size(), 4u);
  std::filesystem::create_symlink("loop", folder / "loop");
  EXPECT_EQ(replaceWith((folder / "loop").string(), "x"), ELOOP);
}

TEST(OutputFile, ADeviceOrAFifoIsWrittenDirectlyAndAFolderNotReplaced) {
  OutputFile device;
  ASSERT_EQ(device.create("/dev/null"), 0);
  EXPECT_TRUE(device.writesDirectly());
  EXPECT_EQ(device.write("bytes"), 0);
  EXPECT_EQ(device.finishWriting(), 0);
  // Succeeds without renaming anything. The check below that /dev/null is still a character device
  // matters when the test runs as root, which could replace it.
  EXPECT_EQ(device.replaceTarget(), 0);
  struct stat status {};
  ASSERT_EQ(::stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));

  ScratchFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  // The reader must be there first, because opening a FIFO for writing waits for one. O_NONBLOCK
  // lets the reader itself open without waiting for a writer.
  const int reader = ::open((folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(replaceWith((folder / "fifo").string(), "through"), 0);
  // Zeroed and longer than the 7 bytes of "through", so the text is terminated when it is made
  // into a string.
  char bytes[16] = {};
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 7);
  EXPECT_EQ(std::string(bytes), "through");
  ::close(reader);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"fifo"});

  std::filesystem::create_directory(folder / "empty");
  EXPECT_EQ(replaceWith((folder / "empty").string(), "x"), EISDIR);
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"empty", "fifo"}));
}

TEST(OutputFile, WritesAllBytesToADescriptorAndTellsARefusal) {
  ScratchFolder folder;
  const int descriptor = ::open((folder / "file").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(descriptor, 0);
  const std::string bytes(300000, 'b');
  EXPECT_EQ(writeAllBytes(descriptor, bytes), 0);
  ::close(descriptor);
  EXPECT_EQ(folder.read("file"), bytes);
  // Uses the closed number before anything else is opened and kept, since the next open could be
  // given the same number.
  EXPECT_EQ(writeAllBytes(descriptor, "x"), EBADF);
  const int readOnly = ::open((folder / "file").c_str(), O_RDONLY);
  EXPECT_EQ(writeAllBytes(readOnly, "x"), EBADF);
  ::close(readOnly);
}

TEST(OutputFile, LeavesNoTemporaryFileWhenAbandonedOrDestroyed) {
  ScratchFolder folder;
  folder.write("target", "old");
  const std::string target = (folder / "target").string();
  {
    OutputFile file;
    ASSERT_EQ(file.create(target), 0);
    ASSERT_EQ(file.write("new"), 0);
    // The target and the temporary file, which lies in the same folder so that a rename can put it
    // in place.
    EXPECT_EQ(folder.entries().size(), 2u);
  }  // never finished: gone with its object
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
  OutputFile file;
  ASSERT_EQ(file.create(target), 0);
  ASSERT_EQ(file.write("new"), 0);
  ASSERT_EQ(file.finishWriting(), 0);
  // Abandoning still works after finishWriting: until replaceTarget the old file is untouched.
  file.abandon();
  EXPECT_EQ(folder.read("target"), "old");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
}

TEST(OutputFile, ChecksAFolderForWritingWithoutLeavingAFile) {
  ScratchFolder folder;
  EXPECT_EQ(checkFolderWritable(folder.path().string()), 0);
  EXPECT_TRUE(folder.entries().empty());
  EXPECT_EQ(checkFolderWritable((folder / "missing").string()), ENOENT);
  folder.write("file", "");
  // A path that exists but is not a folder gives ENOTDIR, unlike the ENOENT of a missing one.
  EXPECT_EQ(checkFolderWritable((folder / "file").string()), ENOTDIR);

  SmallFileSystem disk("size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  ASSERT_TRUE(disk.remountReadOnly()) << std::strerror(errno);
  // Permissions would let the owner or root write here, so the refusal comes from the file system
  // itself.
  EXPECT_EQ(checkFolderWritable(disk.folder().path().string()), EROFS);
}

TEST(OutputFile, TellsAnExistingFolder) {
  ScratchFolder folder;
  folder.write("file", "");
  // The link leads to the folder that contains it; it counts as a folder because links are
  // followed.
  std::filesystem::create_directory_symlink(folder.path(), folder / "link");
  EXPECT_TRUE(isExistingFolder(folder.path().string()));
  EXPECT_TRUE(isExistingFolder((folder / "link").string()));
  EXPECT_FALSE(isExistingFolder((folder / "file").string()));
  EXPECT_FALSE(isExistingFolder((folder / "missing").string()));
}

TEST(OutputFile, AFileWithoutWritePermissionIsRefusedAsOpeningItWouldBe) {
  ScratchFolder folder;
  // Open to everyone, so that the other user could create a file here and rename it over the
  // target. The refusal must therefore come from the mode of the file itself.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  folder.write("locked", "old");
  ASSERT_EQ(::chmod((folder / "locked").c_str(), 0444), 0);
  const int error = replaceAsUnprivilegedUser((folder / "locked").string(), "new");
  ASSERT_NE(error, -1) << "cannot run as the user nobody";
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(folder.read("locked"), "old");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"locked"});
}

TEST(OutputFile, AFileWithOtherNamesIsWrittenInPlace) {
  ScratchFolder folder;
  folder.write("target", std::string(100, 'o'));
  // A rename would give "target" a new inode and leave "other-name" with the old bytes. Writing in
  // place keeps both names on one file, and the 100 old bytes must be cut to 3.
  std::filesystem::create_hard_link(folder / "target", folder / "other-name");
  const ino_t inode = inodeOf(folder / "target");
  ASSERT_EQ(replaceWith((folder / "target").string(), "new"), 0);
  EXPECT_EQ(folder.read("target"), "new");
  EXPECT_EQ(folder.read("other-name"), "new");
  EXPECT_EQ(inodeOf(folder / "target"), inode);
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"other-name", "target"}));

  // Nothing written yet leaves the old bytes; the whole output written empties the rest.
  OutputFile abandoned;
  ASSERT_EQ(abandoned.create((folder / "target").string()), 0);
  EXPECT_TRUE(abandoned.writesDirectly());
  abandoned.abandon();
  EXPECT_EQ(folder.read("other-name"), "new");
  ASSERT_EQ(replaceWith((folder / "other-name").string(), ""), 0);
  EXPECT_EQ(folder.read("target"), "");
}

TEST(OutputFile, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  ScratchFolder folder;
  folder.write("target", "old bytes");
  ASSERT_EQ(::chmod((folder / "target").c_str(), 0666), 0);
  // The folder refuses new files while the file itself takes writes from anyone, so writing in
  // place is the only way left.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const ino_t inode = inodeOf(folder / "target");
  const int error = replaceAsUnprivilegedUser((folder / "target").string(), "new");
  // Both results are collected before the folder's mode is restored and before any assertion can
  // leave the test early.
  const int missing = replaceAsUnprivilegedUser((folder / "missing").string(), "new");
  ::chmod(folder.path().c_str(), 0755);
  ASSERT_NE(error, -1) << "cannot run as the user nobody";
  EXPECT_EQ(error, 0);
  EXPECT_EQ(folder.read("target"), "new");
  EXPECT_EQ(inodeOf(folder / "target"), inode);
  // A file that is not there cannot be made there.
  EXPECT_EQ(missing, EACCES);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target"});
}

TEST(OutputFile, AFileOfAnOwnerTheProcessCannotGiveANewFileIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to have a file of another owner";
  ScratchFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  folder.write("shared", "old bytes");
  // The other user can write this file and create others beside it, but a new file would belong to
  // that user and could not be given back to root. Keeping owner 0 therefore means keeping the
  // inode.
  ASSERT_EQ(::chmod((folder / "shared").c_str(), 0666), 0);
  const ino_t inode = inodeOf(folder / "shared");
  const int error = replaceAsUnprivilegedUser((folder / "shared").string(), "new");
  ASSERT_NE(error, -1) << "cannot run as the user nobody";
  EXPECT_EQ(error, 0);
  EXPECT_EQ(folder.read("shared"), "new");
  struct stat status {};
  ASSERT_EQ(::stat((folder / "shared").c_str(), &status), 0);
  EXPECT_EQ(status.st_ino, inode);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(status.st_mode & 07777, 0666u);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"shared"});
}

TEST(IsSameFile, FindsOneFileThroughLinksAndParentsAndNothingElse) {
  ScratchFolder folder;
  folder.write("file", "x");
  folder.write("another", "x");
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_symlink("file", folder / "link");
  std::filesystem::create_hard_link(folder / "file", folder / "hard");
  const std::string file = (folder / "file").string();
  struct Case {
    std::string other;
    bool same;
  };
  // Identity counts, not content: "another" holds the same byte and is still a different file,
  // while the hard link is the same one.
  const Case cases[] = {
      {file, true},
      {(folder / "link").string(), true},
      {(folder / "hard").string(), true},
      {(folder / "sub" / ".." / "file").string(), true},
      {(folder / "another").string(), false},
      {(folder / "missing").string(), false},
      {(folder / "sub").string(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSameFile(file, c.other), c.same) << c.other;
  // Equal paths are not enough: a file that does not exist is not the same as itself.
  EXPECT_FALSE(isSameFile(folder / "missing", folder / "missing"));
}

}  // namespace
}  // namespace vesculan
