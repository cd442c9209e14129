#pragma once
// INPUT that cannot be read twice: standard input ("-"), a FIFO, a device or a socket. Its
// bytes are read once, whole, and the format is guessed from them.

#include <cstddef>
#include <string>

namespace vesculan::cli {

// The INPUT that names standard input.
inline constexpr const char* kStandardInputName = "-";

// Every byte of path ("-": standard input) up to its end, at most maxBytes of them (0: 2 GiB
// or half the machine's memory, the less), so that an endless device fails rather than
// exhausting memory.
// Throws CliFailure naming it.
std::string readWholeStream(const std::string& path, size_t maxBytes = 0);

}  // namespace vesculan::cli
