#pragma once
// The result files "VesculanOmni_1.txt" .. "VesculanOmni_4.txt": each holds the transiograms
// of a block of eight from-classes (the last one of classes 25 to classCount), one line per
// lag; the first also the tolerance width and the class proportions.

#include <cstdint>
#include <string>

#include "model/transiogram_tables.hpp"

namespace vesculan {

// Writes file 1, and files 2, 3 and 4 when classCount exceeds 8, 16 and 24. Files 1 to 3 are
// left open in the open-file list (the end of the run closes them in order); file 4 is
// closed here. A result file not written is left as it is. Throws the FailureReports of the
// text record writer; std::invalid_argument when classCount or lagCount exceed the tables.
// With a folder, the files are opened (and named in reports) as folder/VesculanOmni_n.txt.
void writeResultFiles(const TransiogramTables& tables, int32_t lagWidth, int32_t lagCount,
                      int32_t classCount, const std::string& folder = {});

}  // namespace vesculan
