#pragma once
// INPUT that cannot be read twice: standard input ("-"), a FIFO, a device or a socket. Its
// bytes are read once, whole, and the format is guessed from them.

#include <string>

namespace vesculan::cli {

// The INPUT that names standard input.
inline constexpr const char* kStandardInputName = "-";

// Every byte of path ("-": standard input) up to its end. Throws CliFailure naming it.
std::string readWholeStream(const std::string& path);

}  // namespace vesculan::cli
