// Estimates the transiograms of a small grid held in memory, prints one probability and the
// class proportions, writes the result files into a folder, and shows a failure report.

#include <cstdio>

#include <vesculan/vesculan.hpp>

int main(int argumentCount, char** arguments) {
  const char* folder = argumentCount > 1 ? arguments[1] : ".";
  auto grid = vesculan::makeSampleGrid();
  auto tables = vesculan::makeTransiogramTables();
  try {
    vesculan::readSampleGridText(*grid, "1 3\n1 2\n1\n2\n1\n");
    const vesculan::TransiogramEstimate estimate =
        vesculan::estimateTransiograms(*grid, 1, *tables);
    std::printf("version %s\n", vesculan::libraryVersion());
    std::printf("lags %d classes %d\n", estimate.lagCount, estimate.classCount);
    std::printf("p(1,2) at lag 1: %.4f\n", tables->transitionProbability(1, 2, 1));
    std::printf("proportions %.4f %.4f\n", tables->classProportion(1), tables->classProportion(2));
    vesculan::writeResultFilesInto(folder, *tables, estimate);
  } catch (const vesculan::FailureReport& report) {
    std::fputs(vesculan::failureReportText(report).c_str(), stderr);
    return 1;
  }
  try {
    auto other = vesculan::makeSampleGrid();
    vesculan::readSampleGridText(*other, "2 2\n1 2\n1 NA\n", "broken.txt");
  } catch (const vesculan::FailureReport& report) {
    std::printf("refused: %d\n", report.number);
  }
  return 0;
}
