#pragma once
// Reading the result files of a run back: "VesculanOmni_1.txt" to "VesculanOmni_4.txt".
//
// File 1 tells the tolerance width, the class proportions and, through its header, the
// number of classes; that number decides which further files the run wrote. The names, row
// blocks, texts and lag centres are those of output/result_file_format.hpp. Other files of those names, left behind by an
// earlier run, are not read. Every line is checked against the layout the console program
// writes, and any departure is reported with the file and line.

#include <cstdint>
#include <string>

#include "output/transiogram_set.hpp"

namespace vesculan::plot {

// folder/name, or name alone when folder is empty.
std::string resultFilePath(const std::string& folder, const std::string& name);

// Reads the result files of the run in folder ("" for the working directory). Throws
// PlotError naming the file and, where one is at fault, the line.
TransiogramSet readResultFiles(const std::string& folder);

}  // namespace vesculan::plot
