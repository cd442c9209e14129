#pragma once
// The console program's result files, from the library's results.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "vesculan/grid.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

// The console program's limits, and so the most the result files show: class codes 1..35,
// lags 1..3000.
inline constexpr int kResultFileMaxClasses = kConsoleLargestClassCount;
inline constexpr int kResultFileMaxLags = 3000;

// "VesculanOmni_1.txt" .. into folder, as the console program writes them for the same grid
// and width: file 1 always, files 2, 3 and 4 from 9, 17 and 25 classes on; an existing file
// is replaced as a whole, and what reached a file stays on a failure. Omnidirectional results
// of at most 35 classes and 3000 lags only; the first direction must be the whole circle, and
// the lags every lag of the map (result.mapLagCount(), where known: a result counted without
// maxLag). Throws Error (not found when the folder does not exist; beyond the result files
// for a result they cannot show).
void writeResultFiles(const Transiograms& result, const std::filesystem::path& folder);

class OpenFileList;

// The same, with files 1 to 3 left open in openFiles for the caller to close in order
// (open_files.hpp): their last bytes reach the disk, and a refusal of them is thrown, only
// then. File 4 is closed here. Names in reports are folder/VesculanOmni_n.txt, or
// VesculanOmni_n.txt alone for an empty folder. A full list refuses the next file
// (openNoFreePlace); what was opened before stays in the list.
void writeResultFiles(const Transiograms& result, OpenFileList& openFiles,
                      const std::filesystem::path& folder = {});

// The files of a run: "VesculanOmni_1.txt" .. "VesculanOmni_<kResultFileCount>.txt".
inline constexpr int kResultFileCount = 4;
// The name of file number 1..kResultFileCount.
const char* resultFileName(int number);
// The from-classes file number 1..kResultFileCount shows for a run of classCount classes
// (at most kResultFileMaxClasses): a block of eight, the last file those from 25 on.
struct ResultFileClasses {
  int first;
  int last;
};
ResultFileClasses resultFileClasses(int number, int classCount);

// The transiograms of one run as the result files show them: the tolerance width, the class
// proportions and, for every ordered class pair, the probability at lag 0 and at each lag.
// A from-class that had no pair of cells at a lag has no probabilities there: the files show
// its row of that lag as zeros, and the set marks it as without pairs.
class ResultFileSet {
 public:
  // classCount 1 and up, lagWidth 1 and up, lagCount 0 and up; every value starts at 0. A
  // size, class or lag out of range throws Error (argument out of range).
  ResultFileSet(int32_t classCount, int32_t lagWidth, int32_t lagCount);

  int32_t classCount() const { return classCount_; }
  int32_t lagWidth() const { return lagWidth_; }
  int32_t lagCount() const { return lagCount_; }
  // The centre of a lag in cell widths, as the result files write it; lag 0 at the origin.
  int64_t lagCentre(int32_t lag) const;

  // Classes are numbered from 1, lags from 0 (the identity table) to lagCount.
  double classProportion(int32_t classIndex) const;
  void setClassProportion(int32_t classIndex, double value);
  double probability(int32_t fromClass, int32_t toClass, int32_t lag) const;
  void setProbability(int32_t fromClass, int32_t toClass, int32_t lag, double value);
  // Whether fromClass had pairs at lag; every class has them until marked otherwise.
  bool hasPairs(int32_t fromClass, int32_t lag) const;
  void markWithoutPairs(int32_t fromClass, int32_t lag);

 private:
  size_t probabilityIndex(int32_t fromClass, int32_t toClass, int32_t lag) const;
  size_t proportionIndex(int32_t classIndex) const;
  size_t rowIndex(int32_t fromClass, int32_t lag) const;

  int32_t classCount_;
  int32_t lagWidth_;
  int32_t lagCount_;
  std::vector<double> classProportions_;
  std::vector<double> probabilities_;  // [from - 1][to - 1][lag]: one pair's lags together
  std::vector<uint8_t> withoutPairs_;  // [from - 1][lag]: 1 where the row had no pairs
};

// Reads the result files of the run in folder (empty: the working directory): file 1 tells
// the width, the proportions and, through its header, the class count, which decides the
// further files read. Every line is checked against the layout the console program writes.
// Throws Error 6614 naming the file and line at fault, 6615 for a file that cannot be read.
ResultFileSet readResultFiles(const std::filesystem::path& folder);

}  // namespace vesculan
