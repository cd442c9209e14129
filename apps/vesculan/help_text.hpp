#pragma once
// What vesculan --help, vesculan transiograms --help, vesculan plot --help and
// vesculan --version print.

#include <string>

namespace vesculan::cli {

std::string programHelpText();
std::string transiogramsHelpText();
std::string plotHelpText();
std::string versionText();

}  // namespace vesculan::cli
