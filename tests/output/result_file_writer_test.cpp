/*
 * Drives the writer of result files against a real file system and checks the bytes that arrive,
 * the moment they arrive and the error raised when they cannot. Lines go through TextRecordWriter
 * into a block of 1024 bytes, which reaches the file when a further byte needs room or when the
 * writer is closed. An existing file is cut at the first line, not at opening, so several tests
 * look at the file between these steps. Each open writer is also entered in an open-file list,
 * through which it can be closed without its TextRecordWriter pointer. Tests that change limits or
 * depend on file permissions do their work in a child process and report back through its exit
 * status.
 */
#include "output/result_file_writer.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "model/failure_report.hpp"
#include "output/text_record_writer.hpp"
#include "output_test_support.hpp"
#include "support/program_run.hpp"
#include "vesculan/open_files.hpp"

namespace vesculan {
namespace {

using testing::openFiles;

namespace fs = std::filesystem;
using testing::ScratchFolder;

// A free-form line of exactly `length` characters before its line end.
void writeLineOfLength(TextRecordWriter& writer, size_t length, char fill = 'x') {
  // beginLine supplies the first character, a blank, so only length - 1 fill characters follow.
  // The length must be at least 1, because 0 would wrap round in the unsigned subtraction.
  writer.beginLine();
  writer.putText(std::string(length - 1, fill));
  writer.endLine();
}

// The bytes expected in the file for the same arguments given to writeLineOfLength. With CR and LF
// they number length + 2, the figure behind the block arithmetic in the tests.
std::string lineOfLength(size_t length, char fill = 'x') {
  return " " + std::string(length - 1, fill) + "\r\n";
}

uintmax_t sizeOf(const fs::path& path) { return fs::file_size(path); }

class ResultFileWriterTest : public ::testing::Test {
 protected:
  // The list is shared by the tests of the process, so a count such as "1 after opening" holds
  // only if it starts empty. A failed assertion here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(openFiles().size(), 0); }
  void TearDown() override {
    // The count is checked before the clean-up, which would hide a leak. Closing the leftovers
    // then keeps one failing test from upsetting the next.
    EXPECT_EQ(openFiles().size(), 0) << "a test left files open";
    testing::closeEveryOpenFile();
  }
  std::string pathOf(const std::string& name) const { return (folder / name).string(); }

  ScratchFolder folder;
};

// The expected code and arithmetic flag are both derived from the failure, so a caller names the
// failure once. The name is the whole path that was passed to the opening, not just the last part
// of it.
void expectFailure(const Error& report, Failure failure, ErrorOperation operation,
                   const std::string& name) {
  EXPECT_EQ(report.code(), failureCode(failure));
  EXPECT_EQ(report.arithmetic(), failureGroup(failure) == FailureGroup::arithmetic);
  EXPECT_EQ(report.operation(), operation);
  EXPECT_EQ(report.fileName(), name);
}

TEST_F(ResultFileWriterTest, HandsOverWholeBlocksOnlyWhenAFurtherByteComes) {
  const std::string path = pathOf("blocks.txt");
  TextRecordWriter* writer = TextRecordWriter::openResultFile(path.c_str(), openFiles());
  EXPECT_EQ(openFiles().size(), 1);
  EXPECT_EQ(sizeOf(path), 0u);  // created empty

  writeLineOfLength(*writer, 1022);  // 1024 bytes: the block is full, but kept
  EXPECT_EQ(sizeOf(path), 0u);
  writeLineOfLength(*writer, 1);  // its first byte hands the full block over
  EXPECT_EQ(sizeOf(path), 1024u);

  // 3 bytes are in the block; a line of 1020 characters puts its CR at byte 1024 and its
  // LF into the next block: the block handed over ends between them.
  writeLineOfLength(*writer, 1020);
  // 3 waiting bytes and the 1022 of this line make 1025, so one block goes and a single byte, the
  // LF, stays.
  EXPECT_EQ(sizeOf(path), 2048u);
  EXPECT_EQ(testing::readFileBytes(path).back(), '\r');

  // A line longer than two blocks: 1 + 3002 bytes to place, two full blocks go during the
  // line, 955 bytes stay.
  writeLineOfLength(*writer, 3000, 'y');
  EXPECT_EQ(sizeOf(path), 4096u);

  // Closing hands over the 955 bytes left: 4096 + 955 = 5051, the sum of the four lines with their
  // line ends.
  TextRecordWriter::closeResultFile(writer);
  EXPECT_EQ(openFiles().size(), 0);
  EXPECT_EQ(testing::readFileBytes(path),
            lineOfLength(1022) + lineOfLength(1) + lineOfLength(1020) + lineOfLength(3000, 'y'));
}

TEST_F(ResultFileWriterTest, ReplacesALongerExistingFileAsAWhole) {
  const std::string path = pathOf("existing.txt");
  folder.write("existing.txt", std::string(10000, 'o'));
  TextRecordWriter* writer = TextRecordWriter::openResultFile(path.c_str(), openFiles());
  EXPECT_EQ(sizeOf(path), 10000u);  // opened unchanged; the cut waits for the first line
  writeLineOfLength(*writer, 998, 'a');
  // The cut has happened, but the 1000 bytes of this line do not fill a block and are still
  // waiting. The three lines make 3000 bytes, so two blocks go during the later lines and 952
  // bytes at closing.
  EXPECT_EQ(sizeOf(path), 0u);
  writeLineOfLength(*writer, 998, 'b');
  writeLineOfLength(*writer, 998, 'c');
  TextRecordWriter::closeResultFile(writer);
  EXPECT_EQ(testing::readFileBytes(path),
            lineOfLength(998, 'a') + lineOfLength(998, 'b') + lineOfLength(998, 'c'));
  EXPECT_EQ(sizeOf(path), 3000u);
}

// Since the cut belongs to the first line, a writer that never gets one must not empty the file.
TEST_F(ResultFileWriterTest, ClosingWithoutLinesLeavesTheFileAsItWas) {
  folder.write("kept.txt", "old");
  TextRecordWriter::closeResultFile(TextRecordWriter::openResultFile(pathOf("kept.txt").c_str(), openFiles()));
  EXPECT_EQ(folder.read("kept.txt"), "old");
}

TEST_F(ResultFileWriterTest, RefusesAFolderAsAccessDenied) {
  fs::create_directory(folder / "VesculanOmni_1.txt");
  const std::string path = pathOf("VesculanOmni_1.txt");
  try {
    TextRecordWriter::openResultFile(path.c_str(), openFiles());
    FAIL() << "a folder was opened";
  } catch (const Error& report) {
    expectFailure(report, Failure::openAccessDenied, ErrorOperation::open, path);
  }
  // A refused opening must leave nothing in the list, since the caller has received no writer to
  // close.
  EXPECT_EQ(openFiles().size(), 0);
  EXPECT_TRUE(fs::is_directory(path));
}

// The opening does not create missing folders, and the failure is told apart from the access
// failure of the test above.
TEST_F(ResultFileWriterTest, ReportsAMissingFolderOnThePath) {
  const std::string path = pathOf("missing/VesculanOmni_1.txt");
  try {
    TextRecordWriter::openResultFile(path.c_str(), openFiles());
    FAIL();
  } catch (const Error& report) {
    expectFailure(report, Failure::openNotFound, ErrorOperation::open, path);
  }
  EXPECT_EQ(openFiles().size(), 0);
}

TEST_F(ResultFileWriterTest, AFullOpenFileListCreatesNoFile) {
  // Stand-alone entries that do nothing when closed; three of them take up all the places of a
  // private list, so the shared one is not touched.
  struct DummyFile final : OpenFile {
    void closeFile() override {}
    void closeFileAfterFault() noexcept override {}
  } dummies[3];
  OpenFileList full(3);
  for (DummyFile& dummy : dummies) full.add(&dummy, "dummy");
  const std::string path = pathOf("VesculanOmni_2.txt");
  try {
    TextRecordWriter::openResultFile(path.c_str(), full);
    // ADD_FAILURE does not return from the test, so the dummies are still taken out of the list
    // below.
    ADD_FAILURE() << "opened beyond the list";
  } catch (const Error& report) {
    expectFailure(report, Failure::openNoFreePlace, ErrorOperation::open, path);
  }
  EXPECT_EQ(full.size(), 3);
  for (DummyFile& dummy : dummies) full.remove(&dummy);
  // An opening that finds no place in the list must not leave an empty file behind.
  EXPECT_FALSE(folder.exists("VesculanOmni_2.txt"));
}

TEST_F(ResultFileWriterTest, ALinkToDevNullHasNothingToCut) {
  fs::create_symlink("/dev/null", folder / "null.txt");
  TextRecordWriter* writer = TextRecordWriter::openResultFile(pathOf("null.txt").c_str(), openFiles());
  // Each line is 702 bytes, 3510 in all, so three blocks are written during the loop and 438 bytes
  // at closing. Both ways of writing are thus tried on the device.
  for (int line = 0; line < 5; ++line) writeLineOfLength(*writer, 700);
  EXPECT_NO_THROW(TextRecordWriter::closeResultFile(writer));
}

TEST_F(ResultFileWriterTest, AFullDeviceFailsTheBlockWithinTheLine) {
  fs::create_symlink("/dev/full", folder / "full.txt");
  const std::string path = pathOf("full.txt");
  TextRecordWriter* writer = TextRecordWriter::openResultFile(path.c_str(), openFiles());
  writeLineOfLength(*writer, 1000);  // no system call yet
  try {
    // 1002 bytes are waiting, so 22 bytes of this line fill the block and the next one hands it
    // over. /dev/full answers writes with ENOSPC, which has to arrive as diskFull.
    writeLineOfLength(*writer, 1000);
    ADD_FAILURE() << "the full device took the block";
  } catch (const Error& report) {
    expectFailure(report, Failure::diskFull, ErrorOperation::write, path);
  }
  // The refused block was dropped and the rest of the line never reached the block: the
  // closing has nothing to hand over and so nothing to fail.
  EXPECT_NO_THROW(TextRecordWriter::closeResultFile(writer));
  EXPECT_EQ(openFiles().size(), 0);
}

// The 12 bytes of the line stay in the block, so the device is first written to at closing. The
// failure therefore carries the operation close, where the test above gets write.
TEST_F(ResultFileWriterTest, AFullDeviceFailsThePartialBlockAtClosing) {
  fs::create_symlink("/dev/full", folder / "full.txt");
  const std::string path = pathOf("full.txt");
  TextRecordWriter* writer = TextRecordWriter::openResultFile(path.c_str(), openFiles());
  writeLineOfLength(*writer, 10);
  try {
    TextRecordWriter::closeResultFile(writer);
    ADD_FAILURE() << "the full device took the block";
  } catch (const Error& report) {
    expectFailure(report, Failure::diskFull, ErrorOperation::close, path);
  }
  EXPECT_EQ(openFiles().size(), 0);  // closed and freed all the same
}

TEST_F(ResultFileWriterTest, ClosesThroughTheOpenFileListInTheOrderOpened) {
  TextRecordWriter* first = TextRecordWriter::openResultFile(pathOf("a.txt").c_str(), openFiles());
  TextRecordWriter* second = TextRecordWriter::openResultFile(pathOf("b.txt").c_str(), openFiles());
  writeLineOfLength(*first, 5, 'a');
  writeLineOfLength(*second, 5, 'b');
  OpenFile* taken = openFiles().takeFirst();
  // The cast goes down to ResultFileWriter first, so that the comparison converts to its OpenFile
  // base. The two base classes need not lie at the same address.
  EXPECT_EQ(taken, static_cast<ResultFileWriter*>(first));
  // takeFirst has removed the entry, so closing the file is now up to this test. The count of 1
  // from closeEveryOpenFile below confirms that only the second file was still listed.
  taken->closeFile();
  EXPECT_EQ(folder.read("a.txt"), lineOfLength(5, 'a'));
  EXPECT_EQ(folder.read("b.txt"), "");  // still in its block
  EXPECT_EQ(testing::closeEveryOpenFile(), 1);
  EXPECT_EQ(folder.read("b.txt"), lineOfLength(5, 'b'));
}

TEST_F(ResultFileWriterTest, ClosingAfterAFaultHandsOverTheBlockAndCloses) {
  TextRecordWriter* writer = TextRecordWriter::openResultFile(pathOf("fault.txt").c_str(), openFiles());
  // This line is 1502 bytes: 1024 go at once and 478 wait. The next line adds 22, which leaves 500
  // bytes for the closing after the fault.
  writeLineOfLength(*writer, 1500);
  writeLineOfLength(*writer, 20);
  static_cast<ResultFileWriter*>(writer)->closeFileAfterFault();
  EXPECT_EQ(folder.read("fault.txt"), lineOfLength(1500) + lineOfLength(20));
  static_cast<ResultFileWriter*>(writer)->closeFileAfterFault();  // a second time: nothing
  // Closing after a fault does not free the writer, so closeResultFile is still called, and it
  // must not write the block a second time.
  EXPECT_NO_THROW(TextRecordWriter::closeResultFile(writer));
  EXPECT_EQ(folder.read("fault.txt"), lineOfLength(1500) + lineOfLength(20));
}

// Cases that change the process (limits, privileges) run in a child process, in a folder
// that anyone may use.
class ResultFileChildTest : public ResultFileWriterTest {
 protected:
  void SetUp() override {
    ResultFileWriterTest::SetUp();
    fs::permissions(folder.path(), fs::perms::all);
  }
};

TEST_F(ResultFileChildTest, AWriteRefusedForAnUnnamedReasonIsWriteDenied) {
  // Beyond the process's file-size limit a write is cut short and then fails with EFBIG.
  const std::string path = pathOf("limited.txt");
  // The returned number becomes the child's exit status: 0 is success and each other value marks
  // the step that failed.
  const int status = testing::runInChildProcess([&path] {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, passing the limit makes the write fail instead of ending the process.
    // The hard limit is lowered too, and an unprivileged process cannot raise it again, hence the
    // child.
    const rlimit limit{1500, 1500};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    TextRecordWriter* writer = TextRecordWriter::openResultFile(path.c_str(), openFiles());
    writeLineOfLength(*writer, 1000, 'a');  // 1002 bytes wait in the block
    try {
      // Two full blocks go: the 1002 waiting bytes and 1046 of this line. The system takes
      // the first 1500, then refuses the rest.
      writeLineOfLength(*writer, 2000, 'b');
      return 3;
    } catch (const Error& report) {
      if (report.code() != failureCode(Failure::writeDenied)) return 4;
      if (report.operation() != ErrorOperation::write || report.fileName() != path) return 5;
    }
    TextRecordWriter::closeResultFile(writer);  // nothing left to hand over
    return 0;
  });
  EXPECT_EQ(status, 0);
  // 1500 - 1002 = 498 bytes of the second line were taken: its leading blank and 497 fill
  // characters.
  EXPECT_EQ(testing::readFileBytes(path),
            lineOfLength(1000, 'a') + lineOfLength(2000, 'b').substr(0, 498));
}

// The permission cases run in a child without root's privileges.
class ResultFilePermissionTest : public ResultFileChildTest {
 protected:
  // Runs check unprivileged; skips when the permissions cannot be made to apply.
  void runUnprivileged(const std::function<int()>& check) {
    const int status = testing::runWithoutPrivileges(check);
    // The value has two sources: the helper could not change the user, or the check itself found
    // that access was still granted despite the permissions.
    if (status == testing::kCannotDropPrivileges) {
      GTEST_SKIP() << "cannot drop root's privileges here, so file permissions do not apply";
    }
    EXPECT_EQ(status, 0) << "the unprivileged check failed at step " << status;
  }
  // The bytes are written first, because the permissions may then forbid writing. Existing
  // permission bits are replaced, not added to.
  void makeFile(const std::string& name, const std::string& bytes, fs::perms perms) {
    folder.write(name, bytes);
    fs::permissions(folder / name, perms);
  }
};

TEST_F(ResultFilePermissionTest, ANonEmptyReadOnlyFileRefusesItsCutAtTheFirstLine) {
  makeFile("readonly.txt", "former contents\r\n",
           fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string path = pathOf("readonly.txt");
  runUnprivileged([&path] {
    // If writing is still allowed, the permissions have no effect here and the refusal under test
    // cannot occur.
    if (::access(path.c_str(), W_OK) == 0) return testing::kCannotDropPrivileges;
    TextRecordWriter* writer = TextRecordWriter::openResultFile(path.c_str(), openFiles());  // read-only way
    try {
      writeLineOfLength(*writer, 10);
      return 2;
    } catch (const Error& report) {
      if (report.code() != failureCode(Failure::writeDenied)) return 3;
      if (report.operation() != ErrorOperation::write || report.fileName() != path) return 4;
    }
    // The refused cut leaves the writer open and listed, so exactly one file remains to be closed.
    if (testing::closeEveryOpenFile() != 1) return 5;  // nothing left to hand over
    return 0;
  });
  EXPECT_EQ(folder.read("readonly.txt"), "former contents\r\n");
}

// An empty file needs no cut, so the first line succeeds even though the file was opened for
// reading only. The refusal comes when closing writes the 12 waiting bytes.
TEST_F(ResultFilePermissionTest, AnEmptyReadOnlyFileRefusesTheFirstBlock) {
  makeFile("empty.txt", "", fs::perms::owner_read | fs::perms::others_read);
  const std::string path = pathOf("empty.txt");
  runUnprivileged([&path] {
    if (::access(path.c_str(), W_OK) == 0) return testing::kCannotDropPrivileges;
    TextRecordWriter* writer = TextRecordWriter::openResultFile(path.c_str(), openFiles());
    writeLineOfLength(*writer, 10);  // nothing to cut, the bytes wait in the block
    try {
      TextRecordWriter::closeResultFile(writer);
      return 2;
    } catch (const Error& report) {
      if (report.code() != failureCode(Failure::writeDenied)) return 3;
      if (report.operation() != ErrorOperation::close || report.fileName() != path) return 4;
    }
    // The closing has thrown, yet the writer must be gone from the list.
    return openFiles().size() == 0 ? 0 : 5;
  });
  EXPECT_EQ(folder.read("empty.txt"), "");
}

TEST_F(ResultFilePermissionTest, AWriteOnlyFileIsOpenedTheThirdWayAndReplaced) {
  makeFile("writeonly.txt", std::string(5000, 'o'),
           fs::perms::owner_write | fs::perms::others_write);
  const std::string path = pathOf("writeonly.txt");
  runUnprivileged([&path] {
    if (::access(path.c_str(), R_OK) == 0) return testing::kCannotDropPrivileges;
    TextRecordWriter* writer = TextRecordWriter::openResultFile(path.c_str(), openFiles());
    // The first line has to cut the 5000 old bytes although the file cannot be read; otherwise
    // they would follow the 12 new ones.
    writeLineOfLength(*writer, 10, 'n');
    TextRecordWriter::closeResultFile(writer);
    return 0;
  });
  // The test reads the file itself, possibly without root's privileges, so the read right is given
  // back first.
  fs::permissions(folder / "writeonly.txt", fs::perms::owner_all);
  EXPECT_EQ(folder.read("writeonly.txt"), lineOfLength(10, 'n'));
}

TEST_F(ResultFilePermissionTest, AFolderWithoutWriteRightFailsTheCreation) {
  fs::create_directory(folder / "locked");
  // Read and search rights remain, so the path can be followed and only creating the file is
  // refused. That is why openAccessDenied is expected and not openNotFound.
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
  const std::string path = pathOf("locked/VesculanOmni_1.txt");
  runUnprivileged([&path] {
    if (::access(fs::path(path).parent_path().c_str(), W_OK) == 0) {
      return testing::kCannotDropPrivileges;
    }
    try {
      TextRecordWriter::openResultFile(path.c_str(), openFiles());
      return 2;
    } catch (const Error& report) {
      if (report.code() != failureCode(Failure::openAccessDenied)) return 3;
      if (report.operation() != ErrorOperation::open || report.fileName() != path) return 4;
    }
    return openFiles().size() == 0 ? 0 : 5;
  });
}

}  // namespace
}  // namespace vesculan
