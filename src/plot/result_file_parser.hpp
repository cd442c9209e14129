#pragma once
// Reading the result files of a run back: "VesculanOmni_1.txt" to "VesculanOmni_4.txt".
//
// File 1 tells the tolerance width, the class proportions and, through its header, the
// number of classes; that number decides which further files the run wrote (file 2 from 9
// classes on, file 3 from 17, file 4 from 25). Other files of those names, left behind by an
// earlier run, are not read. Every line is checked against the layout the console program
// writes, and any departure is reported with the file and line.

#include <cstdint>
#include <string>

#include "plot/transiogram_set.hpp"

namespace vesculan::plot {

inline constexpr int kResultFileLimit = 4;

// "VesculanOmni_1.txt" .. "VesculanOmni_4.txt".
std::string resultFileName(int number);

// How many result files a run with classCount classes writes (1 to 4).
int resultFilesWritten(int32_t classCount);

// The from-classes whose rows result file `number` holds: 8 rows for files 1 to 3 (rows
// above classCount are zeros), rows 25 to classCount for file 4.
struct ResultFileRows {
  int32_t firstRow;
  int32_t lastRow;
};
ResultFileRows resultFileRows(int number, int32_t classCount);

// folder/name, or name alone when folder is empty.
std::string resultFilePath(const std::string& folder, const std::string& name);

// Reads the result files of the run in folder ("" for the working directory). Throws
// PlotError naming the file and, where one is at fault, the line.
TransiogramSet readResultFiles(const std::string& folder);

}  // namespace vesculan::plot
