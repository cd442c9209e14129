/*
 * Runs the sample-grid reading over byte strings, texts and real files, and checks the grid or the
 * failure that comes out. The helpers readFromBytes and readFile leave a grid in the shared
 * lastGrid and hand back a caught Error as a value. A failed read leaves the earlier grid in
 * place, so a test must check the returned optional before it looks at lastGrid. Two sets of
 * limits are exercised: kConsoleGridLimits and the library's wider ones. The file tests also
 * follow the open-file list, which must return to its earlier size whether the read succeeded or
 * failed.
 */
#include "input/sample_grid_reader.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/failure_report.hpp"
#include "support/program_run.hpp"
#include "vesculan/open_files.hpp"

namespace vesculan {
namespace {

using namespace std::string_literals;
using Rows = std::vector<std::vector<int32_t>>;

// The grid of the last read that succeeded.
std::optional<Grid> lastGrid;

std::optional<Error> readFromBytes(const std::string& bytes) {
  TextSource source = TextSource::fromBytes(bytes, "sampledata.txt");
  try {
    // The assignment happens only when readSampleGrid returns. After a failure lastGrid still
    // holds the grid of an earlier case, or nothing at all.
    lastGrid = readSampleGrid(source, kConsoleGridLimits);
  } catch (const Error& report) {
    return report;
  }
  return std::nullopt;
}

// Grid is addressed from 1 with the column first, Rows from 0 with the row first: grid.code(3, 2)
// lands in rows[1][2]. The raw codes are copied, so 0 and -9999 stay distinct in a comparison
// although both mean no data.
Rows rowsOf(const Grid& grid) {
  Rows rows;
  for (int32_t row = 1; row <= grid.rows(); ++row) {
    Rows::value_type cells;
    for (int32_t column = 1; column <= grid.columns(); ++column) {
      cells.push_back(grid.code(column, row));
    }
    rows.push_back(cells);
  }
  return rows;
}

struct LayoutCase {
  const char* label;
  std::string file;
};

// The worked example: 3 columns, 2 rows, classes 1 to 4.
const Rows kExampleRows = {{1, 1, 0}, {2, -9999, 4}};

TEST(ReadSampleGrid, ReadsEveryLayoutOfTheExampleAlike) {
  // Each file must give the same six cells. In "2*1,," the repeat fills two cells with 1 and the
  // empty place between the commas leaves the third at 0; in "1 1/ 9 9" the slash ends the row
  // after two cells, so the 9s are never stored. The last case puts a quoted, a fractional and a
  // complex value after the final row, which would be refused if they were read.
  const LayoutCase cases[] = {
      {"one value pair a line", "3 2\n1 4\n1 1 0\n2 -9999 4\n"},
      {"size on two lines", "3\n2\n1 4\n1 1 0\n2 -9999 4\n"},
      {"comma-separated", "3,2\n1,4\n1,1,0\n2,-9999,4\n"},
      {"third number on the first line ignored", "3 2 99\n1 4\n1 1 0\n2 -9999 4\n"},
      {"extra values and remarks after a row", "3 2\n1 4 classes\n1 1 0 5 5\n2 -9999 4 x\n"},
      {"rows wrapped", "3 2\n1 4\n1 1\n0\n2\n-9999 4\n"},
      {"empty lines anywhere", "\n3 2\n\n1 4\n\n\n1 1 0\n\n2 -9999 4\n\n"},
      {"CR LF line ends", "3 2\r\n1 4\r\n1 1 0\r\n2 -9999 4\r\n"},
      {"last line without a line end", "3 2\n1 4\n1 1 0\n2 -9999 4"},
      {"tabs and leading blanks", "\t3\t2\n  1 4\n 1\t1 0\n2  -9999\t4\n"},
      {"repeats and a null value", "3 2\n1 4\n2*1,,\n2 -9999 4\n"},
      {"slash ends a row", "3 2\n1 4\n1 1/ 9 9\n2 -9999 4\n"},
      {"nothing after the last row is read", "3 2\n1 4\n1 1 0\n2 -9999 4\n'x' 2.5 (1,2)\n"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<Error> failure = readFromBytes(c.file);
    // ASSERT leaves the whole test, not just this round, so lastGrid is never compared after a
    // refused layout. The text of the failure is evaluated only when the check fails, which makes
    // the dereference valid.
    ASSERT_FALSE(failure.has_value()) << failure->what();
    const Grid& grid = *lastGrid;
    EXPECT_EQ(grid.columns(), 3);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.classCount(), 4);
    // The cells 1, 1, 2 and 4 count; the 0 and the -9999 do not.
    EXPECT_EQ(grid.validCellCount(), 4);
    EXPECT_EQ(rowsOf(grid), kExampleRows);
  }
}

TEST(ReadSampleGrid, StoresRowsByTheFreeFormRules) {
  // Each row is a request of its own that starts on a new line. In the "2*" case the repeat leaves
  // two cells at 0, the request goes on to the next line for 1 and 2, and the unused 3 and 4 are
  // dropped, so the second row starts at 5. In the "4*" case the nulls fill the row completely and
  // the next line is untouched.
  const std::pair<std::string, Rows> cases[] = {
      {"5 2\n1 5\n1 2/ 3\n4 4 4 4 4\n", {{1, 2, 0, 0, 0}, {4, 4, 4, 4, 4}}},
      {"3 1\n1 3\n1,,3\n", {{1, 0, 3}}},
      {"7 1\n1 9\n3*7 4*-9999\n", {{7, 7, 7, -9999, -9999, -9999, -9999}}},
      {"4 2\n1 4\n4*\n1 2 3 4\n", {{0, 0, 0, 0}, {1, 2, 3, 4}}},
      {"4 2\n1 4\n2*\n1 2 3 4\n5 6 7 8\n", {{0, 0, 1, 2}, {5, 6, 7, 8}}},
      {"2 2\n1 4\n12 3\n\x1a 2\n", {{12, 3}, {0, 2}}},  // Ctrl-Z is no end mark here
      {"3 1\n1 4\n12 35 0\n", {{12, 35, 0}}},            // codes above classCount are kept
  };
  for (const auto& [file, rows] : cases) {
    SCOPED_TRACE(file);
    const std::optional<Error> failure = readFromBytes(file);
    ASSERT_FALSE(failure.has_value()) << failure->what();
    EXPECT_EQ(rowsOf(*lastGrid), rows);
  }
}

struct RefusalCase {
  const char* label;
  std::string file;
  // The numeric form of the failure, compared through errorNumber, so that a changed number is
  // noticed even if the enumerator keeps its name.
  int32_t number;
};

TEST(ReadSampleGrid, RefusesWhatItCannotRead) {
  // Several values sit where 32-bit arithmetic would wrap to something acceptable. 4294967296 is
  // 2^32 and would become 0, a cell without data. The range 2147483647 to -2147483648 gives last -
  // first + 1 = -4294967294, which would wrap to 2 classes. The cases with a bad size carry no
  // cells, so the size must be refused before the rows are read, or the end of the file would be
  // reported instead. The byte-order mark is a separate literal because a hex escape would
  // otherwise take in the digit 3 that follows.
  const RefusalCase cases[] = {
      {"empty file", "", 6501},
      {"too few rows", "3 2\n1 4\n1 1 0\n", 6501},
      {"short last row", "3 2\n1 4\n1 1 0\n2 4\n", 6501},
      {"CR-only line ends", "3 2\r1 4\r1 1 0\r2 -9999 4\r", 6501},
      {"byte-order mark", "\xEF\xBB\xBF" "3 2\n1 4\n1 1 0\n2 -9999 4\n", 6101},
      {"fraction", "3 1\n1 4\n1 2.5 0\n", 6101},
      {"exponent", "3 1\n1 4\n1 1e3 0\n", 6101},
      {"letters", "3 1\n1 4\n1 NA 0\n", 6101},
      {"beyond 32 bits", "3 1\n1 4\n1 4294967296 0\n", 6100},
      {"zero repeat", "3 1\n1 4\n0*1 1 1\n", 6502},
      {"quoted value", "3 1\n1 4\n1 'a' 1\n", 6504},
      {"complex value", "3 1\n1 4\n1 (1,2) 1\n", 6504},
      {"rowCount 0", "3 0\n1 4\n", 6601},
      {"columnCount 0", "0 2\n1 4\n", 6601},
      {"negative side", "-3 2\n1 4\n", 6601},
      {"columns beyond the grid", "3001 1\n1 4\n", 6601},
      {"rows beyond the grid", "1 3001\n1 4\n", 6601},
      {"null size", ",5\n1 4\n", 6601},
      {"36 classes", "1 1\n1 36\n1\n", 6602},
      {"no class", "1 1\n5 4\n1\n", 6602},
      {"class range beyond 32 bits", "1 1\n-2147483648 2147483647\n1\n", 6602},
      {"class range reversed to the extreme", "1 1\n2147483647 -2147483648\n1\n", 6602},
      {"code 36", "2 1\n1 4\n1 36\n", 6603},
      {"code -1", "2 1\n1 4\n-1 1\n", 6603},
      {"largest code", "2 1\n1 4\n1 2147483647\n", 6603},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<Error> failure = readFromBytes(c.file);
    // Must stop the test here: the checks below dereference the failure.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(errorNumber(failure->code()), c.number);
    EXPECT_FALSE(failure->arithmetic());
    EXPECT_EQ(failure->operation(), ErrorOperation::read);
    EXPECT_EQ(failure->fileName(), "sampledata.txt");
  }
}

TEST(ReadSampleGrid, AcceptsTheLimits) {
  // 35 is the top of both console ranges, the class count and the cell code; the refusal cases
  // above try 36 for each.
  ASSERT_FALSE(readFromBytes("1 1\n1 35\n35\n").has_value());
  EXPECT_EQ(lastGrid->classCount(), 35);
  // The count is last - first + 1, so equal ends give one class, and negative class numbers are no
  // obstacle. The only cell is -9999, so a grid with no valid cell is accepted too.
  ASSERT_FALSE(readFromBytes("1 1\n-7 -7\n-9999\n").has_value());
  EXPECT_EQ(lastGrid->classCount(), 1);
  ASSERT_FALSE(readFromBytes("3000 1\n1 2\n3000*1\n").has_value());
  EXPECT_EQ(lastGrid->code(3000, 1), 1);
}

// Null values and cells behind a slash hold 0.
TEST(ReadSampleGrid, LeavesSkippedCellsWithoutData) {
  // In ",1,," the first cell is null, the second is 1 and the third is null. The lone slash ends
  // the second row before any value, which leaves all three of its cells at 0.
  ASSERT_FALSE(readFromBytes("3 2\n1 4\n,1,,\n/\n").has_value());
  EXPECT_EQ(rowsOf(*lastGrid), (Rows{{0, 1, 0}, {0, 0, 0}}));
  EXPECT_EQ(lastGrid->validCellCount(), 1);
}

// The library's own limits: larger grids and class ranges, any positive code, and texts
// that say what the limit is.
TEST(ReadSampleGrid, TakesTheLibrarysLimits) {
  // The repeat fills columns 1 to 3999 and the last cell takes 1000. That code lies above the
  // class count of 200 and is still kept, since the library sets no upper bound on codes.
  const Grid grid = readSampleText("4000 1\n1 200\n3999*5 1000\n");
  EXPECT_EQ(grid.columns(), 4000);
  EXPECT_EQ(grid.classCount(), 200);
  EXPECT_EQ(grid.code(4000, 1), 1000);
  try {
    (void)readSampleText("2 1\n1 4\n1 -3\n", "soil.txt");
    FAIL() << "a negative code is refused";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::classCodeOutOfRange);
    EXPECT_STREQ(error.what(),
                 "soil.txt: the code -3 of cell (2, 1): codes are 1 and up, or 0 or -9999 for no data");
  }
  // Only one cell follows the size, so a check made after reading the row would report the end of
  // the file instead of the side.
  try {
    (void)readSampleText("40000 1\n1 4\n1\n");
    FAIL() << "too wide";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::gridSideOutOfRange);
    EXPECT_NE(std::string(error.what()).find("1 to 32768"), std::string::npos);
  }
}

// Gives each test its own scratch folder and its own open-file list, so neither files nor list
// entries carry over from one test to the next.
class ReadSampleGridFile : public ::testing::Test {
 protected:
  vesculan::testing::ScratchFolder folder;
  OpenFileList openFiles;
  std::string path(const std::string& name) const { return (folder / name).string(); }

  std::optional<Error> readFile(const std::string& name) {
    try {
      // The source lives only inside the try block. It is destroyed before the function returns on
      // either path, which lets callers expect its list entry to be gone; the grid does not depend
      // on it afterwards.
      TextSource source = TextSource::openFile(path(name).c_str(), &openFiles);
      lastGrid = readSampleGrid(source, kConsoleGridLimits);
    } catch (const Error& report) {
      return report;
    }
    return std::nullopt;
  }
};

TEST_F(ReadSampleGridFile, ReadsAFileAndClosesIt) {
  folder.write("sampledata.txt", "3 2\n1 4\n1 1 0\n2 -9999 4\n");
  const int32_t openBefore = openFiles.size();
  ASSERT_FALSE(readFile("sampledata.txt").has_value());
  EXPECT_EQ(rowsOf(*lastGrid), kExampleRows);
  EXPECT_EQ(openFiles.size(), openBefore);
  EXPECT_EQ(folder.read("sampledata.txt"), "3 2\n1 4\n1 1 0\n2 -9999 4\n") << "never written";
}

TEST_F(ReadSampleGridFile, CreatesAMissingFileEmptyAndMeetsItsEnd) {
  // Nothing is written first: the open creates the file with no bytes, so the failure comes from
  // reading, not from opening.
  const std::optional<Error> failure = readFile("sampledata.txt");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ErrorCode::endOfFile);
  EXPECT_EQ(failure->operation(), ErrorOperation::read);
  EXPECT_EQ(failure->fileName(), path("sampledata.txt"));
  EXPECT_EQ(folder.read("sampledata.txt"), "");
  EXPECT_EQ(openFiles.size(), 0) << "the file is closed when the failure leaves";
}

TEST_F(ReadSampleGridFile, RefusesAFolderAsAccessDenied) {
  ASSERT_EQ(::mkdir(path("sampledata.txt").c_str(), 0755), 0);
  const std::optional<Error> failure = readFile("sampledata.txt");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ErrorCode::openAccessDenied);
  EXPECT_EQ(failure->operation(), ErrorOperation::open);
}

// The fallbacks need a user whom permissions bind: the test drops to "nobody" in a child.
// The child's exit status is the failure number less 6400, or 0 when the grid was read.
int readAsNobody(const std::string& folder, const std::string& name) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The group has to go first, because after setuid the process no longer has the right to
    // change it. Status 99 marks a failed drop.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    try {
      // The child leaves through _exit on every path shown here, so it runs none of the exit
      // handlers and buffered output inherited from the test program.
      TextSource source = TextSource::openFile((folder + "/" + name).c_str());
      const Grid grid = readSampleGrid(source, kConsoleGridLimits);
      ::_exit(grid.code(3, 2) == 4 ? 0 : 98);
    } catch (const Error& report) {
      ::_exit(errorNumber(report.code()) - 6400);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // An exit status keeps only 8 bits, which is why 6400 is taken off: 6500 arrives as 100 and 6414
  // as 14. A child ended by a signal gives -1, which matches no expected value.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ReadSampleGridFile, FallsBackToReadOnlyAndWriteOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  // The other user must be able to pass through the folder to reach the files.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  const std::string contents = "3 2\n1 4\n1 1 0\n2 -9999 4\n";
  folder.write("readable.txt", contents);
  folder.write("writable.txt", contents);
  folder.write("closed.txt", contents);
  for (const char* name : {"readable.txt", "writable.txt", "closed.txt"}) {
    // With 65534 as the owner, the owner bits set below are the ones that bind the child.
    ASSERT_EQ(::chown(path(name).c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(path("readable.txt").c_str(), 0400), 0);
  ASSERT_EQ(::chmod(path("writable.txt").c_str(), 0200), 0);
  ASSERT_EQ(::chmod(path("closed.txt").c_str(), 0000), 0);
  EXPECT_EQ(readAsNobody(folder.path().string(), "readable.txt"), 0);
  // The open succeeds for writing alone, and the failure appears only at the first read.
  EXPECT_EQ(readAsNobody(folder.path().string(), "writable.txt"), 6500 - 6400)
      << "a write-only file meets the read failure";
  EXPECT_EQ(readAsNobody(folder.path().string(), "closed.txt"), 6414 - 6400);
  // The write-only open must not truncate the file.
  EXPECT_EQ(folder.read("writable.txt"), contents);
}

// The public reading, both ways: the console program's (a missing file created empty, its
// limits) and the library's (nothing created, its limits), each entering the file in a list.
TEST_F(ReadSampleGridFile, ThePublicReadingFollowsTheRulesItIsGiven) {
  struct Case {
    const char* label;
    bool consoleRules;
    const char* contents;  // nullptr: no file
    std::optional<ErrorCode> failure;
    bool fileAfterwards;
  };
  const Case cases[] = {
      {"console, missing", true, nullptr, ErrorCode::endOfFile, true},
      {"library, missing", false, nullptr, ErrorCode::openNotFound, false},
      {"console, 36 classes", true, "2 1\n1 36\n1 2\n", ErrorCode::classCountOutOfRange, true},
      {"library, 36 classes", false, "2 1\n1 36\n1 2\n", std::nullopt, true},
      {"console, code 36", true, "2 1\n1 2\n1 36\n", ErrorCode::classCodeOutOfRange, true},
      {"console, the example", true, "3 2\n1 4\n1 1 0\n2 -9999 4\n", std::nullopt, true},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so that the entry count below shows whether this case created
    // a file.
    vesculan::testing::ScratchFolder scratch;
    if (c.contents != nullptr) scratch.write("sampledata.txt", c.contents);
    // One place is enough for the single file, and an entry left behind would show in the size.
    OpenFileList list(1);
    SampleFileOptions options;
    options.consoleRules = c.consoleRules;
    options.openFiles = &list;
    std::optional<ErrorCode> failure;
    try {
      (void)readSampleFile(scratch / "sampledata.txt", options);
    } catch (const Error& report) {
      failure = report.code();
      if (report.code() != ErrorCode::openNotFound) {
        EXPECT_EQ(report.fileName(), (scratch / "sampledata.txt").string()) << c.label;
      }
    }
    // Two empty optionals compare equal, so this also covers the cases that must succeed.
    EXPECT_EQ(failure, c.failure) << c.label;
    EXPECT_EQ(list.size(), 0) << c.label << ": closed and out of the list";
    EXPECT_EQ(scratch.entries().size(), c.fileAfterwards ? 1u : 0u) << c.label;
  }
}

TEST_F(ReadSampleGridFile, ThePublicReadingIsRefusedByAFullList) {
  folder.write("sampledata.txt", "3 2\n1 4\n1 1 0\n2 -9999 4\n");
  // Does nothing when closed; it only occupies a place in the list.
  struct Held final : OpenFile {
    void closeFile() override {}
    void closeFileAfterFault() noexcept override {}
  } held;
  OpenFileList full(1);
  full.add(&held, "held");
  for (const bool consoleRules : {true, false}) {
    try {
      (void)readSampleFile(folder / "sampledata.txt", {consoleRules, &full});
      // Unlike FAIL, this does not return, so the second set of rules is still tried.
      ADD_FAILURE() << "read past a full list";
    } catch (const Error& report) {
      EXPECT_EQ(report.code(), ErrorCode::openNoFreePlace);
    }
    // The refused reading neither entered itself nor pushed out the entry already held.
    EXPECT_EQ(full.size(), 1);
  }
}

}  // namespace
}  // namespace vesculan
