#pragma once
// What the run before wrote into an output folder: the files its summary.json lists. Only
// these may go when a new run does not write them again; anything else in the folder is the
// user's.

#include <string>
#include <vector>

namespace vesculan::cli {

// The output names (of outputNames()) that folder/summary.json lists under "files"; none
// when there is no such summary or it cannot be read as one.
std::vector<std::string> earlierOutputs(const std::string& folder);

}  // namespace vesculan::cli
