#pragma once
// The legend written beside the sample file: one CSV line per class code present, with the
// raster value it stands for, the category name the raster gives that value and the number
// of cells.

#include <filesystem>
#include <string>
#include <vector>

#include "byte_sink.hpp"
#include "classified_grid.hpp"

namespace vesculan::import {

// The legend's name: the sample file's, with ".legend.csv" in place of its extension.
std::filesystem::path legendPathFor(const std::filesystem::path& samplePath);

// categoryNames holds one name (possibly empty) per entry of grid.classes.
void writeLegend(const ClassifiedGrid& grid, const std::vector<std::string>& categoryNames,
                 ByteSink& sink);

// A CSV field in double quotes, its own double quotes doubled.
std::string quotedCsvField(const std::string& text);

}  // namespace vesculan::import
