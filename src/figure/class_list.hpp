#pragma once
// The classes a figure of result files shows: checked against the files and described in
// short form.

#include <cstdint>
#include <string>
#include <vector>

namespace vesculan::plot {

// Throws PlotError when a class lies beyond the classCount classes of the result files.
void checkClassesPresent(const std::vector<int32_t>& classes, int32_t classCount);

// The classes in short form: runs of three or more as ranges ("1-4, 7, 9, 10").
std::string describeClasses(const std::vector<int32_t>& classes);

}  // namespace vesculan::plot
