/*
 * Checks how a figure is put in place and how a result file is read back, against real scratch
 * folders and a small mounted file system. Failing calls go through one helper that inspects the
 * thrown PlotError, after which the tests look at the folder again. That second look matters as
 * much as the error: the old content must survive and no extra entry may remain.
 */
#include "figure/plot_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "figure/plot_error.hpp"
#include "support/program_run.hpp"
#include "support/small_file_system.hpp"

namespace vesculan::plot {
namespace {

using vesculan::testing::ScratchFolder;
using vesculan::testing::SmallFileSystem;

// Passes only if action throws a PlotError whose file() equals path exactly, while detail needs to
// be just a part of the error's text. An exception of another type is not caught here and fails
// the test in GoogleTest itself.
void expectFailureNaming(const std::function<void()>& action, const std::string& path,
                         const std::string& detail) {
  try {
    action();
    ADD_FAILURE() << "no failure for " << path;
  } catch (const PlotError& error) {
    EXPECT_EQ(error.file(), path);
    EXPECT_NE(error.detail().find(detail), std::string::npos) << error.what();
  }
}

TEST(WriteFileReplacing, ReplacesTheFileWholeAndLeavesNothingElse) {
  ScratchFolder folder;
  const std::string path = (folder / "VesculanOmni.svg").string();
  // The old content is far longer than the new seven bytes, so writing over it without cutting it
  // off would leave a tail of x to be seen.
  folder.write("VesculanOmni.svg", std::string(5000, 'x'));
  writeFileReplacing(path, "<svg/>\n");
  EXPECT_EQ(folder.read("VesculanOmni.svg"), "<svg/>\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"VesculanOmni.svg"});

  // A new file gets the mode any new file gets under the umask.
  const mode_t mask = ::umask(022);
  writeFileReplacing((folder / "new.svg").string(), "<svg/>\n");
  ::umask(mask);
  struct stat status {};
  ASSERT_EQ(::stat((folder / "new.svg").c_str(), &status), 0);
  // A mode of 0666 under the umask 022 gives 0644; a temporary file's private 0600 carried over to
  // the figure would fail here.
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(WriteFileReplacing, LeavesNoTraceWhenThePlaceCannotTakeTheFigure) {
  ScratchFolder folder;
  const std::string missing = (folder / "no-such-folder" / "f.svg").string();
  expectFailureNaming([&] { writeFileReplacing(missing, "<svg/>"); }, missing,
                      "cannot create: No such file or directory");

  std::filesystem::create_directory(folder / "taken");
  folder.write("taken/inside", "kept");
  const std::string taken = (folder / "taken").string();
  expectFailureNaming([&] { writeFileReplacing(taken, "<svg/>"); }, taken,
                      "is a folder; give the name of a file");
  EXPECT_EQ(folder.read("taken/inside"), "kept");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken"});
}

TEST(WriteFileReplacing, KeepsTheOldFigureWhenTheDiskIsFull) {
  SmallFileSystem disk("size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  const ScratchFolder& folder = disk.folder();
  folder.write("VesculanOmni.svg", "old figure");
  const std::string path = (folder / "VesculanOmni.svg").string();
  // One MiB cannot fit in 64 KiB, so the write fails partway, after the file was created.
  expectFailureNaming([&] { writeFileReplacing(path, std::string(1 << 20, 'x')); }, path,
                      "cannot write: No space left on device");
  EXPECT_EQ(folder.read("VesculanOmni.svg"), "old figure");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"VesculanOmni.svg"});
}

TEST(WriteFileReplacing, KeepsTheOldFigureOnAReadOnlyFileSystem) {
  SmallFileSystem disk("size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  disk.folder().write("VesculanOmni.svg", "old figure");
  // The old figure has to be written before this step, since nothing can be written after it.
  ASSERT_TRUE(disk.remountReadOnly()) << std::strerror(errno);
  const std::string path = (disk.folder() / "VesculanOmni.svg").string();
  expectFailureNaming([&] { writeFileReplacing(path, "<svg/>"); }, path,
                      "cannot create: Read-only file system");
  EXPECT_EQ(disk.folder().read("VesculanOmni.svg"), "old figure");
}

TEST(ReadWholeFile, ReadsBytesAndRefusesWhatIsNoResultFile) {
  ScratchFolder folder;
  // The explicit length keeps the bytes after the embedded NUL; without it the string would end
  // after "a".
  const std::string bytes("a\0b\r\n", 5);
  folder.write("f.txt", bytes);
  EXPECT_EQ(readWholeFile((folder / "f.txt").string()), bytes);

  const std::string large = (folder / "large.txt").string();
  folder.write("large.txt", "");
  // One byte above the limit is the smallest size that must be refused.
  std::filesystem::resize_file(large, kMaxResultFileBytes + 1);  // sparse, costs no space
  expectFailureNaming([&] { readWholeFile(large); }, large, "is too large to be a result file");
  expectFailureNaming([&] { readWholeFile("/dev/null"); }, "/dev/null", "is not a regular file");
}

}  // namespace
}  // namespace vesculan::plot
