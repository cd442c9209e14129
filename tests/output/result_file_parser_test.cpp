/*
 * Checks the reader that turns a folder of result files back into a set of proportions and
 * probabilities. A fixture builds a run in memory and writes its files, the reader loads them, and
 * the set is compared with the run. File 1 gives the width, the class count and the lag count, and
 * decides which further files are needed and what they must hold. The second half breaks good
 * files in one place at a time and checks the file, line and text of the error. Small tests of the
 * path helper and the set's range checks close it.
 */
#include "output/result_file_parser.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "figure/plot_error.hpp"
#include "figure/result_file_fixture.hpp"
#include "support/program_run.hpp"
#include "support/worked_example.hpp"

namespace vesculan::plot {
namespace {

using testing::FixtureRun;
using vesculan::testing::ScratchFolder;

const std::string& kWorkedExample = vesculan::testing::kWorkedExampleResultFile;

std::string folderOf(const ScratchFolder& folder) { return folder.path().string(); }

// Every value of the set is the written value of the run's.
void expectSetHolds(const TransiogramSet& set, const FixtureRun& run) {
  // The sizes are asserted before the loops so that no index goes out of range. An ASSERT leaves
  // only this function; the calling test goes on.
  ASSERT_EQ(set.classCount(), run.classCount);
  ASSERT_EQ(set.lagWidth(), run.lagWidth);
  ASSERT_EQ(set.lagCount(), run.lagCount);
  for (int32_t k = 1; k <= run.classCount; ++k) {
    // Classes count from 1 and the vector from 0. The comparison uses the written value because
    // the file keeps four decimals: 1/32 comes back as 0.0313.
    EXPECT_DOUBLE_EQ(set.classProportion(k),
                     testing::writtenValue(run.proportions[static_cast<size_t>(k - 1)]))
        << "class " << k;
  }
  for (int32_t i = 1; i <= run.classCount; ++i) {
    for (int32_t j = 1; j <= run.classCount; ++j) {
      // Lag 0 is fixed by definition, 1 for a class with itself and 0 otherwise, so it is not
      // taken from the run.
      ASSERT_EQ(set.probability(i, j, 0), i == j ? 1.0 : 0.0) << i << "," << j;
      for (int32_t lag = 1; lag <= run.lagCount; ++lag) {
        ASSERT_DOUBLE_EQ(set.probability(i, j, lag),
                         testing::writtenValue(run.probability(i, j, lag)))
            << "p(" << i << "," << j << ") lag " << lag;
      }
    }
  }
}

// The other tests trust the fixture to write what a run writes, so its output is first compared
// with a known text. If this fails, failures further down may lie in the fixture and not in the
// reader.
TEST(ResultFileFixture, ReproducesTheWorkedExampleByteForByte) {
  EXPECT_EQ(testing::fixtureFileText(testing::makeWorkedExampleRun(), 1), kWorkedExample);
  EXPECT_EQ(testing::fixedField(1.0f / 32), "  .0313");
  EXPECT_EQ(testing::fixedField(0.15625f), "  .1563");
  EXPECT_EQ(testing::integerField(1190, 3), "***");
}

// A from-class without pairs at a lag shows a row of zeros; in files 2 to 4 as in file 1.
TEST(ReadResultFiles, MarksRowsOfZerosAsLagsWithoutPairs) {
  // A file holds eight from-classes, so with 10 classes the rows of 9 and 10 land in file 2.
  FixtureRun run = testing::makeSmoothRun(10, 1, 6);
  // From-class and lag, in that order.
  const std::pair<int32_t, int32_t> withoutPairs[] = {{2, 3}, {2, 6}, {9, 1}, {10, 4}};
  for (const auto& [from, lag] : withoutPairs) {
    for (int32_t to = 1; to <= 10; ++to) run.probability(from, to, lag) = 0;
  }
  run.probability(4, 1, 2) = 0;  // one zero among others is a value like any other
  ScratchFolder folder;
  testing::writeFixtureFiles(run, folder.path());
  const TransiogramSet set = readResultFiles(folderOf(folder));
  expectSetHolds(set, run);
  for (int32_t from = 1; from <= 10; ++from) {
    // Lag 0 counts as having pairs even for the classes whose rows are zero elsewhere.
    EXPECT_TRUE(set.hasPairs(from, 0));
    for (int32_t lag = 1; lag <= 6; ++lag) {
      const bool listed = std::find(std::begin(withoutPairs), std::end(withoutPairs),
                                    std::pair<int32_t, int32_t>{from, lag}) != std::end(withoutPairs);
      EXPECT_EQ(set.hasPairs(from, lag), !listed) << from << " at lag " << lag;
    }
  }
}

TEST(ReadResultFiles, ReadsTheWorkedExample) {
  ScratchFolder folder;
  folder.write("VesculanOmni_1.txt", kWorkedExample);
  const TransiogramSet set = readResultFiles(folderOf(folder));
  EXPECT_EQ(set.classCount(), 2);
  EXPECT_EQ(set.lagWidth(), 2);
  EXPECT_EQ(set.lagCount(), 3);
  EXPECT_EQ(set.classProportion(1), 0.25);
  EXPECT_EQ(set.classProportion(2), 0.75);
  // Centres lie one width apart: at width 2 they are 1, 3 and 5.
  EXPECT_EQ(set.lagCentre(1), 1);
  EXPECT_EQ(set.lagCentre(3), 5);
  // One row per lag from 0; the columns are p(1,1), p(1,2), p(2,1) and p(2,2). At lag 3 the
  // rounded 0.0313 and 0.9688 add up to 1.0001, so a reader that insisted on a sum of exactly 1
  // would refuse a good file.
  const double expected[4][4] = {{1, 0, 0, 1},
                                 {0.6, 0.4, 0.1333, 0.8667},
                                 {0.5, 0.5, 0.25, 0.75},
                                 {0.0313, 0.9688, 0, 1}};
  for (int32_t lag = 0; lag <= 3; ++lag) {
    EXPECT_DOUBLE_EQ(set.probability(1, 1, lag), expected[lag][0]) << lag;
    EXPECT_DOUBLE_EQ(set.probability(1, 2, lag), expected[lag][1]) << lag;
    EXPECT_DOUBLE_EQ(set.probability(2, 1, lag), expected[lag][2]) << lag;
    EXPECT_DOUBLE_EQ(set.probability(2, 2, lag), expected[lag][3]) << lag;
  }
}

TEST(ReadResultFiles, ReadsEveryFileARunWrites) {
  struct Case {
    int32_t classes, width, lags;
  };
  // 9: files 1 and 2; 25: file 4 holds a single row; 35: all four, file 4 rows 25 to 35.
  for (const Case c : {Case{8, 3, 5}, Case{9, 2, 12}, Case{25, 1, 4}, Case{35, 3, 7}}) {
    SCOPED_TRACE(std::to_string(c.classes) + " classes");
    // A fresh folder per case keeps the files of one run from being read with those of the next.
    ScratchFolder folder;
    const FixtureRun run = testing::makeSmoothRun(c.classes, c.width, c.lags);
    testing::writeFixtureFiles(run, folder.path());
    expectSetHolds(readResultFiles(folderOf(folder)), run);
  }
}

TEST(ReadResultFiles, TakesAsterisksForLagCentresFromOneThousandOn) {
  ScratchFolder folder;
  // At width 1 the centre equals the lag number, so lags 1000 to 1002 no longer fit the
  // three-character field.
  const FixtureRun run = testing::makeSmoothRun(2, 1, 1002);
  testing::writeFixtureFiles(run, folder.path());
  // Makes sure the asterisks are really in the file; without them the test would pass and prove
  // nothing.
  ASSERT_NE(folder.read("VesculanOmni_1.txt").find("\r\n ***;"), std::string::npos);
  const TransiogramSet set = readResultFiles(folderOf(folder));
  // The centre cannot be read from the asterisks; it follows from the lag's position and the
  // width.
  EXPECT_EQ(set.lagCentre(1002), 1002);
  expectSetHolds(set, run);
}

TEST(ReadResultFiles, IgnoresFilesThatTheRunDidNotWrite) {
  // A 20-class run left files 2 and 3; a 9-class run then replaced files 1 and 2 only.
  ScratchFolder folder;
  testing::writeFixtureFiles(testing::makeSmoothRun(20, 2, 6), folder.path());
  const FixtureRun run = testing::makeSmoothRun(9, 2, 4);
  testing::writeFixtureFiles(run, folder.path());
  // The header of file 1 names 9 classes, so files 1 and 2 are read and the old file 3 is left
  // alone.
  expectSetHolds(readResultFiles(folderOf(folder)), run);

  // An 8-class run needs no file 2, whatever lies there.
  folder.write("VesculanOmni_2.txt", "not a result file");
  const FixtureRun small = testing::makeSmoothRun(8, 1, 3);
  // Only file 1 is replaced. The text in file 2 would be refused if it were opened.
  folder.write("VesculanOmni_1.txt", testing::fixtureFileText(small, 1));
  expectSetHolds(readResultFiles(folderOf(folder)), small);
}

TEST(ReadResultFiles, AcceptsLineEndsWithoutCarriageReturn) {
  ScratchFolder folder;
  std::string lineFeedsOnly;
  for (const char c : kWorkedExample) {
    if (c != '\r') lineFeedsOnly += c;
  }
  folder.write("VesculanOmni_1.txt", lineFeedsOnly);
  EXPECT_DOUBLE_EQ(readResultFiles(folderOf(folder)).probability(2, 2, 1), 0.8667);
}

TEST(ReadResultFiles, ReadsTheWorkingDirectoryWhenNoFolderIsGiven) {
  // Names in messages then stand without a folder.
  try {
    ScratchFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back on both paths below,
    // before the scratch folder goes out of scope and before later tests run.
    std::filesystem::current_path(folder.path());
    try {
      readResultFiles("");
      // Restored first because FAIL returns from the test at once.
      std::filesystem::current_path(before);
      FAIL() << "read a missing file";
    } catch (const PlotError& error) {
      std::filesystem::current_path(before);
      EXPECT_EQ(error.file(), "VesculanOmni_1.txt");
      EXPECT_EQ(std::string(error.what()),
                "VesculanOmni_1.txt: cannot open: No such file or directory");
    }
  } catch (const std::filesystem::filesystem_error& error) {
    FAIL() << error.what();
  }
}

// A broken set of files: how to break a good one, and what the message must say.
struct BadInputCase {
  const char* what;
  int32_t classes;
  // Called after a good set has been written, so it has to change just the one thing under test.
  std::function<void(const ScratchFolder&)> breakFiles;
  const char* file;
  int64_t line;  // 0: the message names no line
  const char* detail;  // a part of the message
};

std::string replaced(std::string text, const std::string& from, const std::string& to,
                     size_t after = 0) {
  // Takes the first match at or after the given offset. A missing text throws, so a changed
  // fixture cannot leave a case running on an unbroken file.
  const size_t at = text.find(from, after);
  if (at == std::string::npos) throw std::runtime_error("fixture text lacks " + from);
  return text.replace(at, from.size(), to);
}

// The byte offset where line `line` (from 1) of text begins.
size_t lineStart(const std::string& text, int line) {
  size_t at = 0;
  // Steps past one line feed per pass. The line must exist: a failed search gives npos, and adding
  // 1 wraps round to 0, the start of the text.
  for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
  return at;
}

void rewrite(const ScratchFolder& folder, const std::string& name,
             const std::function<std::string(std::string)>& change) {
  folder.write(name, change(folder.read(name)));
}

TEST(ReadResultFiles, RefusesBrokenFilesNamingFileAndLine) {
  const std::string one = "VesculanOmni_1.txt";
  const std::string two = "VesculanOmni_2.txt";
  const BadInputCase cases[] = {
      {"missing file 2 for 9 classes", 9,
       [&](const ScratchFolder& f) { std::filesystem::remove(f / two); }, "VesculanOmni_2.txt",
       0, "cannot open: No such file or directory; the header line of VesculanOmni_1.txt names "
          "9 classes"},
      {"missing file 1", 2, [&](const ScratchFolder& f) { std::filesystem::remove(f / one); },
       "VesculanOmni_1.txt", 0, "cannot open: No such file or directory"},
      {"a folder in place of file 1", 2,
       [&](const ScratchFolder& f) {
         std::filesystem::remove(f / one);
         std::filesystem::create_directory(f / one);
       },
       "VesculanOmni_1.txt", 0, "is a folder, not a result file"},
      {"empty file 1", 2, [&](const ScratchFolder& f) { f.write(one, ""); },
       "VesculanOmni_1.txt", 0, "the file is empty"},
      {"file 1 cut inside a lag line", 2,
       [&](const ScratchFolder& f) {
         rewrite(f, one, [](std::string t) { return t.substr(0, lineStart(t, 8) + 20); });
       },
       "VesculanOmni_1.txt", 8, "the line is cut off"},
      {"file 1 cut between CR and LF", 2,
       [&](const ScratchFolder& f) {
         // Drops the final line feed and leaves the carriage return; a lone CR does not end a
         // line.
         rewrite(f, one, [](std::string t) { return t.substr(0, t.size() - 1); });
       },
       "VesculanOmni_1.txt", 9, "the line is cut off"},
      {"file 1 cut before its lag-0 line", 2,
       [&](const ScratchFolder& f) {
         rewrite(f, one, [](std::string t) { return t.substr(0, lineStart(t, 6)); });
       },
       "VesculanOmni_1.txt", 6, "the file ends here; expected the lag-0 line"},
      {"file 2 cut at a line end", 9,
       [&](const ScratchFolder& f) {
         rewrite(f, two, [](std::string t) { return t.substr(0, lineStart(t, 6)); });
       },
       "VesculanOmni_2.txt", 6, "the file ends after lag 2; VesculanOmni_1.txt holds 3 lags"},
      {"file 2 longer than file 1", 9,
       [&](const ScratchFolder& f) {
         rewrite(f, two, [](std::string t) { return t + t.substr(lineStart(t, 4)); });
       },
       "VesculanOmni_2.txt", 7, "the line follows the last lag; VesculanOmni_1.txt holds 3"},
      {"a value that is not a number", 2,
       [&](const ScratchFolder& f) {
         // The replacement has the same seven characters, so the field's width stays right and its
         // content alone is at fault.
         rewrite(f, one, [](std::string t) { return replaced(t, "  .4000", "  .4x00"); });
       },
       "VesculanOmni_1.txt", 7, "value 2 (p( 1, 2)), \"  .4x00\", is not a number"},
      {"a value beyond 1", 2,
       [&](const ScratchFolder& f) {
         // 1.8667 is a well-formed number that fits the field, so this reaches the range check and
         // not the number check.
         rewrite(f, one, [](std::string t) { return replaced(t, "  .8667", " 1.8667"); });
       },
       "VesculanOmni_1.txt", 7, "value 4 (p( 2, 2)), \" 1.8667\", lies outside 0 to 1"},
      {"a proportion that is not a number", 2,
       [&](const ScratchFolder& f) {
         rewrite(f, one, [](std::string t) { return replaced(t, "  .7500;\r\n", "  ..75;\r\n"); });
       },
       "VesculanOmni_1.txt", 3, "the proportion of class 2, \"  ..75\", is not a number"},
      {"a lag line with a value fewer than the header", 2,
       [&](const ScratchFolder& f) {
         rewrite(f, one, [](std::string t) {
           return replaced(t, "  .0000;\r\n   5;", "\r\n   5;");
         });
       },
       "VesculanOmni_1.txt", 8, "the line holds 15 values; the header line names 16 class pairs"},
      {"text after the last field", 2,
       [&](const ScratchFolder& f) {
         rewrite(f, one, [](std::string t) { return replaced(t, ";\r\n   3;", "; x\r\n   3;"); });
       },
       "VesculanOmni_1.txt", 7, "does not end with ';'"},
      {"an empty line after the last lag", 2,
       [&](const ScratchFolder& f) { rewrite(f, one, [](std::string t) { return t + "\r\n"; }); },
       "VesculanOmni_1.txt", 10, "the line is empty"},
      {"proportions fewer than the classes", 2,
       [&](const ScratchFolder& f) {
         rewrite(f, one, [](std::string t) { return replaced(t, "  .7500;", ""); });
       },
       "VesculanOmni_1.txt", 3, "holds 1 values; the header line names 2 classes"},
      {"header pairs out of order", 2,
       [&](const ScratchFolder& f) {
         rewrite(f, one, [](std::string t) { return replaced(t, "p( 1, 2)", "p( 2, 1)"); });
       },
       "VesculanOmni_1.txt", 5,
       "header pair 2 is p( 2, 1), where file 1 of a run with 2 classes has p( 1, 2)"},
      {"header pairs not a multiple of 8 rows", 2,
       [&](const ScratchFolder& f) {
         // Without its last pair the header names 15, which 8 from-classes cannot share evenly.
         rewrite(f, one, [](std::string t) { return replaced(t, " p( 8, 2);", ""); });
       },
       "VesculanOmni_1.txt", 5, "names 15 class pairs; file 1 names 8 from-classes"},
      {"a malformed header", 2,
       [&](const ScratchFolder& f) {
         // The first pair ends at column 14 and the second starts at column 16, so its missing
         // comma is noticed at column 20.
         rewrite(f, one, [](std::string t) { return replaced(t, "p( 1, 2);", "p( 1 2);"); });
       },
       "VesculanOmni_1.txt", 5, "malformed header line at column 20: expected \",\""},
      {"file 2 of another run (20 classes)", 9,
       [&](const ScratchFolder& f) {
         // The lag count and width agree with file 1, so the header has to give the stranger away:
         // 8 from-classes with 20 classes make 160 pairs, with 9 classes 72.
         f.write(two, testing::fixtureFileText(testing::makeSmoothRun(20, 2, 3), 2));
       },
       "VesculanOmni_2.txt", 2,
       "names 160 class pairs, where file 2 of a run with the 9 classes of VesculanOmni_1.txt "
       "(from-classes 9 to 16) names 72"},
      {"a lag centre that does not match the width", 2,
       [&](const ScratchFolder& f) {
         // The line feed in the search text restricts the match to the start of a line, where the
         // centre stands.
         rewrite(f, one, [](std::string t) { return replaced(t, "\n   3;", "\n   4;"); });
       },
       "VesculanOmni_1.txt", 8,
       "the lag centre 4 does not match lag 2 at tolerance width 2, centred at 3"},
      {"asterisks for a centre that fits", 2,
       [&](const ScratchFolder& f) {
         // Asterisks are accepted only where the centre is too wide for its field, and 5 is not.
         rewrite(f, one, [](std::string t) { return replaced(t, "\n   5;", "\n ***;"); });
       },
       "VesculanOmni_1.txt", 9, "written \"***\", but lag 3 at tolerance width 2 is centred at 5"},
      {"a width that is not a number", 2,
       [&](const ScratchFolder& f) {
         rewrite(f, one, [](std::string t) { return replaced(t, "          2\r\n", "         2x\r\n"); });
       },
       "VesculanOmni_1.txt", 1, "the tolerance width \"         2x\" is not a whole number"},
      {"a width of 0", 2,
       [&](const ScratchFolder& f) {
         rewrite(f, one, [](std::string t) { return replaced(t, "          2\r\n", "          0\r\n"); });
       },
       "VesculanOmni_1.txt", 1, "the tolerance width 0 is not at least 1"},
      {"a width beyond what a run takes", 2,
       [&](const ScratchFolder& f) {
         // The number exceeds 32 bits, yet the message must quote it in full, so it may not be cut
         // or wrapped while reading.
         rewrite(f, one, [](std::string t) { return replaced(t, "          2\r\n", "99999999999999\r\n"); });
       },
       "VesculanOmni_1.txt", 1,
       "the tolerance width 99999999999999 is larger than 2147483647, the largest a run takes"},
      {"another file under the name", 2,
       [&](const ScratchFolder& f) { f.write(one, "columns rows\r\n3 4\r\n"); },
       "VesculanOmni_1.txt", 1, "expected the tolerance width line"},
      {"a changed title", 9,
       [&](const ScratchFolder& f) {
         // The title is compared letter for letter, so even a one-letter difference is refused.
         rewrite(f, two, [](std::string t) { return replaced(t, "Experiental", "Experimental"); });
       },
       "VesculanOmni_2.txt", 1, "expected the line \" Omni-directional Experiental Transiograms\""},
  };
  for (const BadInputCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    // Cases with 2 classes use the worked example because their edits quote its values. The others
    // use a smooth run with the same width and number of lags.
    const FixtureRun run = c.classes == 2 ? testing::makeWorkedExampleRun()
                                          : testing::makeSmoothRun(c.classes, 2, 3);
    testing::writeFixtureFiles(run, folder.path());
    c.breakFiles(folder);
    try {
      readResultFiles(folderOf(folder));
      // Unlike FAIL, this does not return, so the remaining cases still run.
      ADD_FAILURE() << "read without complaint";
    } catch (const PlotError& error) {
      const std::string path = (folder / c.file).string();
      EXPECT_EQ(error.file(), path);
      EXPECT_EQ(error.line(), c.line);
      EXPECT_NE(error.detail().find(c.detail), std::string::npos) << error.detail();
      // A line number of 0 stands for none, and the place then ends after the path.
      const std::string place =
          c.line == 0 ? path + ": " : path + ":" + std::to_string(c.line) + ": ";
      // Searching backwards from position 0 can match only at the very start, so this checks that
      // the message begins with the place.
      EXPECT_EQ(std::string(error.what()).rfind(place, 0), 0u) << error.what();
    }
  }
}

TEST(ResultFilePath, JoinsFolderAndName) {
  // An empty folder adds no slash, since "/a.txt" would point to the root; a slash already there
  // is not doubled.
  EXPECT_EQ(resultFilePath("", "a.txt"), "a.txt");
  EXPECT_EQ(resultFilePath("runs/", "a.txt"), "runs/a.txt");
  EXPECT_EQ(resultFilePath("runs", "a.txt"), "runs/a.txt");
}

TEST(ResultFileSet, RefusesSizesClassesAndLagsOutOfRangeAsErrors) {
  EXPECT_THROW(ResultFileSet(0, 1, 1), Error);
  EXPECT_THROW(ResultFileSet(2, 0, 1), Error);
  EXPECT_THROW(ResultFileSet(2, 1, -1), Error);
  ResultFileSet set(2, 3, 4);
  // Width 3 puts the first centre at 2, the middle of 1 to 3, and the second one width further on.
  EXPECT_EQ(set.lagCentre(2), 5);
  set.setProbability(2, 1, 4, 0.25);
  EXPECT_EQ(set.probability(2, 1, 4), 0.25);
  // The arguments are from-class, to-class and lag. Class 3 of 2, lag 5 of 4 and class 0 each lie
  // just outside, as classes count from 1.
  EXPECT_THROW(set.probability(3, 1, 1), Error);
  EXPECT_THROW(set.probability(1, 1, 5), Error);
  EXPECT_THROW(set.markWithoutPairs(0, 1), Error);
}

}  // namespace
}  // namespace vesculan::plot
