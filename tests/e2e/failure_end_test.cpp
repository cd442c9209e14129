// Runs that meet real faults of the system: refused writes, a full file system, a folder in
// the place of a result file, closed or failing standard streams.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "console_texts.hpp"
#include "support/program_run.hpp"

namespace vesculan::testing {
namespace {

namespace fs = std::filesystem;

// The result files of a normal run of grid with the typed width.
struct NormalRun {
  std::string file1, file2;
};
NormalRun normalRun(const std::string& grid, const std::string& typed) {
  ScratchFolder folder;
  folder.write("sampledata.txt", grid);
  const ProgramResult result = runVesculanOmni(folder.path(), typed);
  EXPECT_EQ(result.exitStatus, 0);
  NormalRun run;
  run.file1 = readFileBytes(folder / "VesculanOmni_1.txt");
  if (folder.exists("VesculanOmni_2.txt")) run.file2 = readFileBytes(folder / "VesculanOmni_2.txt");
  return run;
}

void openToEveryone(const ScratchFolder& folder) {
  fs::permissions(folder.path(), fs::perms::all);
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.is_regular_file()) {
      fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read |
                                        fs::perms::others_read);
    }
  }
}

TEST(FailureEnd, AReadOnlyResultFileIsLeftUnchangedAndTheEarlierFileComplete) {
  const NormalRun expected = normalRun(kNineClassGrid, "1\n");
  ScratchFolder folder;
  folder.write("sampledata.txt", kNineClassGrid);
  folder.write("VesculanOmni_2.txt", "results of an earlier run\n");
  openToEveryone(folder);  // every file read-only for the unprivileged user
  RunOptions unprivileged;
  unprivileged.asUnprivilegedUser = true;
  const ProgramResult result =
      runProgram(VESCULAN_OMNI_BINARY, {}, folder.path(), "1\n", unprivileged);
  ASSERT_NE(result.exitStatus, 125) << "cannot drop privileges";
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, kConsoleUpToWrite);
  EXPECT_EQ(result.standardError,
            "\r\nrun-time error F6421: WRITE(VesculanOmni_2.txt)\r\n"
            "- the system refused the write (access denied, locked region or device error)\r\n");
  EXPECT_EQ(folder.read("VesculanOmni_1.txt"), expected.file1);
  EXPECT_EQ(folder.read("VesculanOmni_2.txt"), "results of an earlier run\n");
  EXPECT_EQ(folder.read("sampledata.txt"), kNineClassGrid);
}

TEST(FailureEnd, AWriteRefusedInTheMiddleOfAFileKeepsWhatReachedIt) {
  const NormalRun expected = normalRun(kNineClassGrid, "1\n");
  ASSERT_GT(expected.file2.size(), 2048u);
  ScratchFolder folder;
  folder.write("sampledata.txt", kNineClassGrid);
  fs::create_symlink("/dev/null", folder / "VesculanOmni_1.txt");  // no size limit there
  // Files may grow to 2048 bytes; the write past it fails (EFBIG) instead of ending the run.
  const ProgramResult result =
      runShellScript("trap '' XFSZ; ulimit -f 2; exec \"$VESCULAN_OMNI\"", folder.path(), "1\n");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, kConsoleUpToWrite);
  EXPECT_EQ(result.standardError,
            "\r\nrun-time error F6421: WRITE(VesculanOmni_2.txt)\r\n"
            "- the system refused the write (access denied, locked region or device error)\r\n");
  EXPECT_EQ(folder.read("VesculanOmni_2.txt"), expected.file2.substr(0, 2048));
}

// A small tmpfs mounted for one test, filled to the last byte.
class FullFileSystem {
 public:
  FullFileSystem() {
    if (::geteuid() != 0) return;
    if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=256k") != 0) return;
    mounted_ = true;
  }
  ~FullFileSystem() {
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const ScratchFolder& folder() const { return folder_; }
  void fill() const {
    int descriptor = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(descriptor, 0);
    char block[4096] = {};
    while (::write(descriptor, block, sizeof block) > 0) {
    }
    while (::write(descriptor, block, 1) > 0) {
    }
    ::close(descriptor);
  }

 private:
  ScratchFolder folder_;
  bool mounted_ = false;
};

TEST(FailureEnd, DiskFullWhileClosingAfterANormalEndIsReportedAndFails) {
  FullFileSystem fileSystem;
  if (!fileSystem.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs; skipped";
  const ScratchFolder& folder = fileSystem.folder();
  folder.write("sampledata.txt", kSmallGrid);
  fileSystem.fill();
  const ProgramResult result = runVesculanOmni(folder.path(), "1\n");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, kNormalConsole);
  EXPECT_EQ(result.standardError,
            "\r\nrun-time error F6422: CLOSE(VesculanOmni_1.txt)\r\n"
            "- no space is left on the device\r\n");
}

TEST(FailureEnd, AFolderInThePlaceOfAResultFileIsAccessDenied) {
  ScratchFolder folder;
  folder.write("sampledata.txt", kSmallGrid);
  fs::create_directory(folder / "VesculanOmni_1.txt");
  const ProgramResult result = runVesculanOmni(folder.path(), "1\n");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, kConsoleUpToWrite);
  EXPECT_EQ(result.standardError,
            "\r\nrun-time error F6414: OPEN(VesculanOmni_1.txt)\r\n"
            "- access to the file is denied (or the name is a folder)\r\n");
  EXPECT_TRUE(fs::is_directory(folder / "VesculanOmni_1.txt"));
}

TEST(FailureEnd, FailingOrVanishingStandardStreamsDoNotStopTheRun) {
  const NormalRun expected = normalRun(kSmallGrid, "1\n");
  struct Case {
    const char* script;
    const char* standardOutput;
  };
  const Case cases[] = {
      {"exec \"$VESCULAN_OMNI\" >/dev/full", ""},
      {"\"$VESCULAN_OMNI\" | head -c 10; exit ${PIPESTATUS[0]}", " Read data"},
      // Closed at start: no file the run opens may land on descriptor 1 or 2.
      {"exec \"$VESCULAN_OMNI\" >&- 2>&-", ""},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.write("sampledata.txt", kSmallGrid);
    const ProgramResult result = runShellScript(c.script, folder.path(), "1\n");
    EXPECT_EQ(result.exitStatus, 0) << c.script;
    EXPECT_EQ(result.standardOutput, c.standardOutput) << c.script;
    EXPECT_EQ(result.standardError, "") << c.script;
    EXPECT_EQ(folder.read("VesculanOmni_1.txt"), expected.file1) << c.script;
    EXPECT_EQ(folder.read("sampledata.txt"), kSmallGrid) << c.script;
  }
}

TEST(FailureEnd, AClosedStandardInputIsTheEndOfTheTypedInput) {
  ScratchFolder folder;
  folder.write("sampledata.txt", kSmallGrid);
  const ProgramResult result = runShellScript("exec \"$VESCULAN_OMNI\" <&-", folder.path(), "");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError,
            "\r\nrun-time error F6501: READ(CON)\r\n"
            "- end of file or of the typed input met while reading\r\n");
  EXPECT_EQ(folder.read("sampledata.txt"), kSmallGrid);
  EXPECT_FALSE(folder.exists("VesculanOmni_1.txt"));
}

}  // namespace
}  // namespace vesculan::testing
