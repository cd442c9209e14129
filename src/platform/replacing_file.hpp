#pragma once
// The library's output file under the name its older users know it by (vesculan/files.hpp).

#include "vesculan/files.hpp"

namespace vesculan::platform {

using ReplacingFile = vesculan::OutputFile;
using vesculan::checkFolderWritable;
using vesculan::isExistingFolder;

}  // namespace vesculan::platform
