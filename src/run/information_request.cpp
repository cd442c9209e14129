/*
 * Answers a request for help or version from the command line with fixed text on standard output.
 * The arguments are scanned in order and the first known one decides; the returned flag tells the
 * caller whether anything was answered.
 */
#include "run/information_request.hpp"

#include <cstring>

#include "platform/raw_io.hpp"

#ifndef VESCULAN_VERSION
// Must be a string literal when the build defines it, since versionText joins it to its neighbours
// by literal concatenation.
#define VESCULAN_VERSION "unknown"
#endif

namespace vesculan {

// The limits, file names and exit statuses are written out here as plain text, not built from the
// constants the program checks against. Whoever changes a limit has to change this text too.
const char* usageText() noexcept {
  return "Usage: vesculan-omni [--help | --version]\n"
         "\n"
         "Estimates omnidirectional experimental transiograms and class proportions of a\n"
         "categorical grid (soil types, land-cover classes).\n"
         "\n"
         "Reads   sampledata.txt in the working directory: line 1 the columns and rows,\n"
         "        line 2 the first and last class code, then one line per grid row of\n"
         "        class codes separated by blanks, tabs or commas; 0 and -9999 mark cells\n"
         "        without data; 3*7 stands for 7 7 7. A missing file is created empty.\n"
         "Asks    \"Tolerance width:\" and reads the lag width in cell widths (1 to 100)\n"
         "        from standard input.\n"
         "Writes  VesculanOmni_1.txt (from-classes 1 to 8, with the width and the class\n"
         "        proportions) and, with more than 8, 16 or 24 classes, VesculanOmni_2.txt,\n"
         "        VesculanOmni_3.txt and VesculanOmni_4.txt: one line per lag, one\n"
         "        semicolon-separated column of transition probabilities p(i,j) per pair.\n"
         "\n"
         "Limits  grids of 1 to 3000 columns and rows, class codes 1 to 35, widths 1 to 100,\n"
         "        at most 3000 lags.\n"
         "Exit    0 after a normal run, 1 after a failure report on standard error.\n"
         "\n"
         "Example:  printf '2\\n' | vesculan-omni\n"
         "See vesculan-omni(1) and the README for the file formats and every failure report.\n";
}

const char* versionText() noexcept { return "vesculan-omni " VESCULAN_VERSION "\n"; }

bool answerInformationRequest(int argumentCount, const char* const* arguments) noexcept {
  // Starts at 1 because argument 0 is the program's name. Unknown arguments are passed over, so "x
  // --help" still prints the usage, while "--help --version" prints the usage alone.
  for (int index = 1; index < argumentCount; ++index) {
    const char* text = nullptr;
    if (std::strcmp(arguments[index], "--help") == 0) text = usageText();
    if (std::strcmp(arguments[index], "--version") == 0) text = versionText();
    if (text == nullptr) continue;
    platform::writeIgnoringResult(platform::kStandardOutput, text, std::strlen(text));
    return true;
  }
  return false;
}

}  // namespace vesculan
