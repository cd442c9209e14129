#pragma once
// Writing the result files "VesculanOmni_1.txt" .. "VesculanOmni_4.txt" of a result (their
// layout: output/result_file_format.hpp).

#include <string>

#include "vesculan/open_files.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

// Writes file 1, and files 2, 3 and 4 when the class count exceeds 8, 16 and 24. Files 1 to 3
// are left open in openFiles (whoever ends the work closes them in order); file 4 is closed
// here. A result file not written is left as it is. With a folder, the files are opened (and
// named in reports) as folder/VesculanOmni_n.txt. Throws the Errors of the text record writer,
// and the beyond-result-files Error for more than 35 classes or 3000 lags or a first
// direction that is not the whole circle.
void writeResultFileSet(const Transiograms& result, OpenFileList& openFiles,
                        const std::string& folder = {});

}  // namespace vesculan
