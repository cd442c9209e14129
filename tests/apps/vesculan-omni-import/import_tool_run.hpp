#pragma once
// Running the built vesculan-omni-import in a scratch folder.

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.hpp"

namespace vesculan::import::testing {

inline vesculan::testing::ProgramResult runImportTool(const std::filesystem::path& folder,
                                                      const std::vector<std::string>& arguments) {
  return vesculan::testing::runProgram(VESCULAN_IMPORT_BINARY, arguments, folder, "");
}

}  // namespace vesculan::import::testing
