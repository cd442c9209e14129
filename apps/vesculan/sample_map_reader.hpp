#pragma once
// Sample files for vesculan: the library's reader, with the codes above the class range
// refused and every refusal placed at its line and column.

#include <optional>
#include <string>

#include "loaded_map.hpp"

namespace vesculan::cli {

// noData: a further code that marks cells without data; bytes: the file's bytes when they
// are read already (a stream), else it is read from path. Throws CliFailure.
LoadedMap readSampleMap(const std::string& path, std::optional<double> noData,
                        const std::string* bytes = nullptr);

}  // namespace vesculan::cli
