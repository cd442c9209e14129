#pragma once
// `--help` and `--version`: the only arguments the console program answers. Every other
// argument is ignored.

#include <string>

namespace vesculan {

// When an argument asks for the usage or the version, prints it to standard output and
// returns true (the program then ends with status 0 and touches no file).
bool answerInformationRequest(int argumentCount, const char* const* arguments) noexcept;

// The texts, for tests and the manual page.
std::string usageText();
const char* versionText() noexcept;

}  // namespace vesculan
