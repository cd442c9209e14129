#pragma once
// What the console program takes as a typed line: at most 130 characters (a full block of
// 132 bytes must end with the console's CR LF), and a line whose last character before its
// line end is Ctrl-Z ends the typed input.

#include <cstdint>
#include <string>

namespace vesculan {

// Checks a block of got bytes (1 or more) just read from the terminal into a block of
// capacity bytes: throws the console-line-too-long or the end-of-file Error (operation READ,
// sourceName) for a block the rules refuse.
void checkTypedLine(const char* block, int32_t got, int32_t capacity,
                    const std::string& sourceName);

}  // namespace vesculan
