// The parser on result files that the console program itself wrote: small grids with 2, 9
// and 35 classes, and a long one whose lag centres pass 999. Every field of every file the
// run wrote is read here with a plain splitter and compared with what the parser gives.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/result_file_format.hpp"
#include "figure/plot_error.hpp"
#include "output/result_file_parser.hpp"
#include "figure/svg_figure.hpp"
#include "figure/transiogram_figure_data.hpp"
#include "figure/xml_document.hpp"
#include "support/program_run.hpp"

namespace vesculan::plot {
namespace {

using vesculan::testing::ScratchFolder;

// A grid of columns x rows cells with every class from 1 to classCount, mixed so that
// neighbours differ, and a few cells without data.
std::string mixedGrid(int columns, int rows, int classCount) {
  std::string text = std::to_string(columns) + " " + std::to_string(rows) + "\n1 " +
                     std::to_string(classCount) + "\n";
  int cell = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column, ++cell) {
      const int code = cell < classCount ? cell + 1 : (cell * 7 + row * 3) % classCount + 1;
      text += (cell % 23 == 22 ? std::string("-9999") : std::to_string(code)) + " ";
    }
    text += "\n";
  }
  return text;
}

std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ';')) fields.push_back(field);
  return fields;
}

// Compares every value of the files in folder with the set read from them.
void expectSetMatchesFiles(const ScratchFolder& folder, const TransiogramSet& set) {
  const int32_t k = set.classCount();
  for (int number = 1; number <= result_file_format::filesWritten(k); ++number) {
    SCOPED_TRACE(result_file_format::fileName(number));
    const std::vector<std::string> lines = linesOf(folder.read(result_file_format::fileName(number)));
    size_t first = 2;  // the header line
    if (number == 1) {
      first = 5;
      EXPECT_EQ(std::stoi(lines[0].substr(42)), set.lagWidth());
      const std::vector<std::string> proportions = fieldsOf(lines[2]);
      ASSERT_EQ(proportions.size(), static_cast<size_t>(k));
      for (int32_t c = 1; c <= k; ++c) {
        EXPECT_EQ(std::stod(proportions[static_cast<size_t>(c - 1)]), set.classProportion(c));
      }
    }
    ASSERT_EQ(lines.size(), first + 1 + static_cast<size_t>(set.lagCount()));
    const int32_t firstRow = (number - 1) * 8 + 1;
    for (int32_t lag = 0; lag <= set.lagCount(); ++lag) {
      const std::vector<std::string> fields = fieldsOf(lines[first + static_cast<size_t>(lag)]);
      const std::string centre = fields[0].substr(fields[0].find_first_not_of(' '));
      if (centre == "***") {
        EXPECT_GE(set.lagCentre(lag), 1000);
      } else {
        EXPECT_EQ(std::stoll(centre), set.lagCentre(lag));
      }
      for (size_t column = 1; column < fields.size(); ++column) {
        const int32_t from = firstRow + static_cast<int32_t>((column - 1) / static_cast<size_t>(k));
        const int32_t to = 1 + static_cast<int32_t>((column - 1) % static_cast<size_t>(k));
        if (from > k) continue;
        ASSERT_EQ(std::stod(fields[column]), set.probability(from, to, lag))
            << "p(" << from << "," << to << ") lag " << lag;
      }
    }
  }
}

TEST(RealRun, ParsesTheFilesTheConsoleProgramWrites) {
  struct Case {
    int columns, rows, classes, width;
  };
  for (const Case c : {Case{12, 10, 2, 1}, Case{14, 9, 9, 2}, Case{12, 10, 35, 2},
                       Case{20, 3, 25, 3}}) {
    SCOPED_TRACE(std::to_string(c.classes) + " classes, width " + std::to_string(c.width));
    ScratchFolder folder;
    folder.write("sampledata.txt", mixedGrid(c.columns, c.rows, c.classes));
    const auto run = vesculan::testing::runVesculanOmni(folder.path(), std::to_string(c.width) + "\n");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const TransiogramSet set = readResultFiles(folder.path().string());
    EXPECT_EQ(set.classCount(), c.classes);
    EXPECT_EQ(set.lagWidth(), c.width);
    EXPECT_GT(set.lagCount(), 2);
    expectSetMatchesFiles(folder, set);
    // The class proportions add up to one, as do the rows of a lag where a class has pairs.
    double sum = 0;
    for (int32_t k = 1; k <= c.classes; ++k) sum += set.classProportion(k);
    EXPECT_NEAR(sum, 1.0, 0.00005 * c.classes + 1e-9);
    // A row of zeros is a lag without pairs: the only rows that do not add up to one.
    int64_t rowsWithoutPairs = 0;
    for (int32_t from = 1; from <= c.classes; ++from) {
      for (int32_t lag = 1; lag <= set.lagCount(); ++lag) {
        double rowSum = 0;
        for (int32_t to = 1; to <= c.classes; ++to) rowSum += set.probability(from, to, lag);
        if (set.hasPairs(from, lag)) {
          EXPECT_NEAR(rowSum, 1.0, 0.00005 * c.classes + 1e-9) << from << " at lag " << lag;
        } else {
          EXPECT_EQ(rowSum, 0.0);
          ++rowsWithoutPairs;
        }
      }
    }
    if (c.rows <= 3) {
      EXPECT_GT(rowsWithoutPairs, 0);  // short columns run out of pairs
    }
    const auto root = testing::parseXmlDocument(renderSvgFigure(figureDataOf(set)));
    EXPECT_EQ(testing::elementsWhere(*root, [](const testing::XmlElement& e) {
                return e.name == "path" && e.hasClass("transiogram");
              }).size(),
              static_cast<size_t>(c.classes * c.classes));
  }
}

TEST(RealRun, ParsesLagCentresWrittenAsAsterisks) {
  // A line of 1002 cells at width 1: lags 1 to 1001, centres from 1000 on are "***".
  ScratchFolder folder;
  std::string grid = "1002 1\n1 2\n";
  for (int column = 0; column < 1002; ++column) grid += column % 3 == 0 ? "2 " : "1 ";
  folder.write("sampledata.txt", grid + "\n");
  const auto run = vesculan::testing::runVesculanOmni(folder.path(), "1\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  ASSERT_NE(folder.read("VesculanOmni_1.txt").find("\r\n ***;"), std::string::npos);
  const TransiogramSet set = readResultFiles(folder.path().string());
  EXPECT_EQ(set.lagCount(), 1001);
  expectSetMatchesFiles(folder, set);
}

TEST(RealRun, IgnoresTheStaleFileThreeOfAnEarlierRun) {
  ScratchFolder folder;
  folder.write("sampledata.txt", mixedGrid(10, 5, 20));
  ASSERT_EQ(vesculan::testing::runVesculanOmni(folder.path(), "2\n").exitStatus, 0);
  ASSERT_TRUE(folder.exists("VesculanOmni_3.txt"));
  folder.write("sampledata.txt", mixedGrid(10, 5, 9));
  ASSERT_EQ(vesculan::testing::runVesculanOmni(folder.path(), "1\n").exitStatus, 0);
  const TransiogramSet set = readResultFiles(folder.path().string());
  EXPECT_EQ(set.classCount(), 9);
  EXPECT_EQ(set.lagWidth(), 1);
  expectSetMatchesFiles(folder, set);

  std::filesystem::remove(folder / "VesculanOmni_2.txt");
  EXPECT_THROW(
      {
        try {
          readResultFiles(folder.path().string());
        } catch (const PlotError& error) {
          EXPECT_EQ(error.file(), (folder / "VesculanOmni_2.txt").string());
          throw;
        }
      },
      PlotError);
}

}  // namespace
}  // namespace vesculan::plot
