#pragma once
// The console program's result files, from the library's results.

#include <filesystem>

#include "vesculan/transiograms.hpp"

namespace vesculan {

// "VesculanOmni_1.txt" .. into folder, as the console program writes them for the same grid
// and width: file 1 always, files 2, 3 and 4 from 9, 17 and 25 classes on; an existing file
// is replaced as a whole, and what reached a file stays on a failure. Omnidirectional results
// of at most 35 classes and 3000 lags only; the first direction must be the whole circle.
// Throws Error (not found when the folder does not exist).
void writeResultFiles(const Transiograms& result, const std::filesystem::path& folder);

class OpenFileList;

// The same, with files 1 to 3 left open in openFiles for the caller to close in order
// (open_files.hpp): their last bytes reach the disk, and a refusal of them is thrown, only
// then. File 4 is closed here. Names in reports are folder/VesculanOmni_n.txt, or
// VesculanOmni_n.txt alone for an empty folder. A full list refuses the next file
// (openNoFreePlace); what was opened before stays in the list.
void writeResultFiles(const Transiograms& result, OpenFileList& openFiles,
                      const std::filesystem::path& folder = {});

}  // namespace vesculan
