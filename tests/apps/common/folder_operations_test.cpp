/*
 * Exercises the path, folder, lock and reading functions against the real file system, with
 * scratch folders local to each test that needs them. Failures are expected as errno values,
 * either returned or stored through an error pointer, so the tests compare exact codes and not
 * just success. The use of /dev/null and /proc ties the expectations to a Linux-like system.
 */
#include "folder_operations.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_run.hpp"

namespace vesculan::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Links are followed: one to a folder counts as a folder, and one whose target is gone counts as
// missing. Plain absence leaves the error at 0, whereas a path leading through a regular file is
// missing with ENOTDIR.
TEST(FolderOperations, TellWhatStandsAtAPath) {
  ScratchFolder folder;
  folder.write("file", "x");
  fs::create_directory(folder / "folder");
  fs::create_directory_symlink(folder / "folder", folder / "link");
  fs::create_symlink(folder / "gone", folder / "dangling");
  const struct {
    std::string path;
    PathKind kind;
    int error;
  } cases[] = {
      {(folder / "file").string(), PathKind::regularFile, 0},
      {(folder / "folder").string(), PathKind::folder, 0},
      {(folder / "link").string(), PathKind::folder, 0},
      {"/dev/null", PathKind::other, 0},
      {(folder / "missing").string(), PathKind::missing, 0},
      {(folder / "dangling").string(), PathKind::missing, 0},
      {(folder / "file" / "inside").string(), PathKind::missing, ENOTDIR},
  };
  for (const auto& test : cases) {
    // Starts at a value no case expects, so that a call which leaves the error unset fails the
    // test.
    int error = -1;
    EXPECT_EQ(pathKind(test.path.c_str(), &error), test.kind) << test.path;
    EXPECT_EQ(error, test.error) << test.path;
  }
}

TEST(FolderOperations, CreateFoldersPlainAndUnique) {
  ScratchFolder folder;
  const std::string plain = (folder / "plain").string();
  EXPECT_EQ(createFolder(plain.c_str()), 0);
  // An existing folder is an error and not a silent success, and the next line shows that missing
  // parents are not created.
  EXPECT_EQ(createFolder(plain.c_str()), EEXIST);
  EXPECT_EQ(createFolder((folder / "missing" / "inner").c_str()), ENOENT);

  // The umask belongs to the whole process, so it is fixed for the two calls and then restored.
  // With 022 the expected mode is 0777 less 022, which is 0755, whatever the user's own setting.
  const mode_t mask = ::umask(022);
  int error = -1;
  const std::string first = createUniqueFolder((folder / "stage-").string(), &error);
  const std::string second = createUniqueFolder((folder / "stage-").string(), &error);
  ::umask(mask);
  EXPECT_EQ(error, 0);
  EXPECT_NE(first, second);
  for (const std::string& made : {first, second}) {
    // The unique part is exactly six characters appended to the given prefix.
    EXPECT_EQ(made.size(), (folder / "stage-").string().size() + 6) << made;
    struct stat status {};
    ASSERT_EQ(::stat(made.c_str(), &status), 0) << made;
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0755u) << made;  // as any folder under the umask
  }
  EXPECT_EQ(createUniqueFolder((folder / "missing" / "stage-").string(), &error), "");
  EXPECT_EQ(error, ENOENT);
}

// Renaming onto an existing file replaces its content and leaves one entry. With the source gone,
// a second rename fails with ENOENT, and the target is still there to be removed.
TEST(FolderOperations, RenameReplacesAndRemoveTellsAMissingFile) {
  ScratchFolder folder;
  folder.write("from", "new");
  folder.write("to", "old");
  EXPECT_EQ(renamePath((folder / "from").c_str(), (folder / "to").c_str()), 0);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"to"});
  EXPECT_EQ(folder.read("to"), "new");
  EXPECT_EQ(renamePath((folder / "from").c_str(), (folder / "to").c_str()), ENOENT);
  EXPECT_EQ(removeFile((folder / "to").c_str()), 0);
  EXPECT_EQ(removeFile((folder / "to").c_str()), ENOENT);
}

// The tree holds a link to a second scratch folder. Removal must delete the link itself;
// descending through it would delete the file kept there.
TEST(FolderOperations, RemoveAFolderTreeWithoutFollowingItsLinks) {
  ScratchFolder outside;
  outside.write("kept", "kept");
  ScratchFolder folder;
  fs::create_directories(folder / "tree" / "a" / "b");
  folder.write("tree/a/b/file", "x");
  folder.write("tree/top", "y");
  fs::create_directory_symlink(outside.path(), folder / "tree" / "a" / "outside");
  EXPECT_EQ(removeFolderTree((folder / "tree").c_str()), 0);
  EXPECT_TRUE(folder.entries().empty());
  EXPECT_EQ(outside.read("kept"), "kept");
  EXPECT_EQ(removeFolderTree((folder / "tree").c_str()), ENOENT);
}

// The paths are resolved as text, so parts such as out need not exist. A trailing slash is dropped
// except for the root, and relative paths start from the working folder.
TEST(FolderOperations, MakePathsAbsoluteInTheirText) {
  const std::string working = fs::current_path().string();
  const struct {
    std::string path;
    std::string absolute;
  } cases[] = {
      {"/a/./b/../c", "/a/c"},
      {"/a/b/", "/a/b"},
      {"/", "/"},
      {"out", working + "/out"},
      {"out/../x/", working + "/x"},
      {".", working},
  };
  for (const auto& test : cases) EXPECT_EQ(absolutePath(test.path), test.absolute) << test.path;
}

// /proc is a mount of its own, hence the false answer. A path that does not exist also gives
// false, so false alone does not prove two file systems.
TEST(FolderOperations, TellWhetherTwoPathsShareAFileSystem) {
  ScratchFolder folder;
  fs::create_directory(folder / "inner");
  EXPECT_TRUE(onSameFileSystem(folder.path().c_str(), (folder / "inner").c_str()));
  EXPECT_FALSE(onSameFileSystem(folder.path().c_str(), "/proc"));
  EXPECT_FALSE(onSameFileSystem(folder.path().c_str(), (folder / "missing").c_str()));
}

TEST(FolderOperations, ReadTheStartOfAFile) {
  ScratchFolder folder;
  const std::string bytes(100000, 'x');
  folder.write("file", bytes);
  const std::string path = (folder / "file").string();
  // The earlier content shows that a read replaces the string and does not append to it. The limit
  // is a maximum: asking for 200000 bytes of a 100000-byte file succeeds with the whole file.
  std::string read = "earlier";
  EXPECT_EQ(readFileStart(path.c_str(), 70000, read), 0);
  EXPECT_EQ(read, bytes.substr(0, 70000));
  EXPECT_EQ(readFileStart(path.c_str(), 200000, read), 0);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(readFileStart((folder / "missing").c_str(), 10, read), ENOENT);
  EXPECT_EQ(readFileStart(folder.path().c_str(), 10, read), EISDIR);
}

// Both attempts come from this one process, so the lock must conflict between separate lockFolder
// calls and not only between processes. The descriptor returned by the first call is what
// unlockFolder needs to let the next one succeed.
TEST(FolderOperations, AFolderLockHeldElsewhereIsRefusedUntilItEnds) {
  ScratchFolder folder;
  fs::create_directory(folder / "staging");
  fs::create_directory_symlink("staging", folder / "link");
  const std::string staging = (folder / "staging").string();
  int error = 0;
  const int held = lockFolder(staging.c_str(), true, &error);
  ASSERT_GE(held, 0) << std::strerror(error);
  EXPECT_EQ(lockFolder(staging.c_str(), false, &error), -1);
  EXPECT_EQ(error, EWOULDBLOCK);
  unlockFolder(held);
  const int again = lockFolder(staging.c_str(), false, &error);
  EXPECT_GE(again, 0) << std::strerror(error);
  unlockFolder(again);
  // A link is not followed, and a file is no folder to lock.
  EXPECT_EQ(lockFolder((folder / "link").c_str(), false, &error), -1);
  folder.write("file", "x");
  EXPECT_EQ(lockFolder((folder / "file").c_str(), false, &error), -1);
  EXPECT_EQ(error, ENOTDIR);
}

TEST(FolderOperations, ListsTheEntriesOfAFolder) {
  ScratchFolder folder;
  folder.write("b", "x");
  fs::create_directory(folder / "a");
  // Sorted because a folder lists its entries in no fixed order. The exact comparison also shows
  // that . and .. are left out, and a missing folder gives an empty list.
  std::vector<std::string> names = folderEntryNames(folder.path().c_str());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(folderEntryNames((folder / "missing").c_str()).empty());
}

}  // namespace
}  // namespace vesculan::platform
