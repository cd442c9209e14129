/*
 * Answers the information arguments ahead of the run: the first argument that matches picks a
 * text, the text goes to standard output, and the result tells the caller whether to stop. The
 * usage text joins fixed literals with a paragraph built from resultFileClasses and
 * resultFileName, so its class counts and names follow the result files. The version is a literal
 * joined in when the program is built.
 */
#include "run/information_request.hpp"

#include <cstring>
#include <string>

#include "run/standard_streams.hpp"
#include "vesculan/result_files.hpp"

#ifndef VESCULAN_VERSION
// Used when the build defines no version of its own, so that the literal in versionText still
// joins up.
#define VESCULAN_VERSION "unknown"
#endif

namespace vesculan {

namespace {

// "Writes ..." as the result files are laid out: the names, the rows and the class counts
// from which each further file is written.
std::string describeResultFiles() {
  using std::to_string;
  const ResultFileClasses first = resultFileClasses(1, kResultFileMaxClasses);
  std::string text = "Writes  " + std::string(resultFileName(1)) + " (from-classes " +
                     to_string(first.first) + " to " + to_string(first.last) +
                     ", with the width and the class\n        proportions) and, with more than ";
  for (int number = 2; number <= kResultFileCount; ++number) {
    // One less than a file's first class is the largest class count that does without the file: a
    // first class of 11 reads "more than 10".
    text += to_string(resultFileClasses(number, kResultFileMaxClasses).first - 1);
    // With four files the thresholds for files 2, 3 and 4 come out as "a, b or c".
    text += number < kResultFileCount - 1 ? ", " : number == kResultFileCount - 1 ? " or " : "";
  }
  text += " classes, ";
  for (int number = 2; number <= kResultFileCount; ++number) {
    text += resultFileName(number);
    // The names break the line after file 2 and are then joined by " and ", with nothing after the
    // last.
    text += number == 2 ? ",\n        " : number < kResultFileCount ? " and " : "";
  }
  return text + ": one line per lag, one\n"
                "        semicolon-separated column of transition probabilities p(i,j) per pair.\n";
}

}  // namespace

std::string usageText() {
  return std::string("Usage: vesculan-omni [--help | --version]\n"
         "\n"
         "Estimates omnidirectional experimental transiograms and class proportions of a\n"
         "categorical grid (soil types, land-cover classes).\n"
         "\n"
         "Reads   sampledata.txt in the working directory: line 1 the columns and rows,\n"
         "        line 2 the first and last class code, then one line per grid row of\n"
         "        class codes separated by blanks, tabs or commas; 0 and -9999 mark cells\n"
         "        without data; 3*7 stands for 7 7 7. A missing file is created empty.\n"
         "Asks    \"Tolerance width:\" and reads the lag width in cell widths (1 to 100)\n"
         "        from standard input.\n") +
         describeResultFiles() +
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
  // Index 0 holds the program's name, so the search starts at 1.
  for (int index = 1; index < argumentCount; ++index) {
    std::string text;
    try {
      if (std::strcmp(arguments[index], "--help") == 0) text = usageText();
    } catch (...) {
      text = "Usage: vesculan-omni [--help | --version]\n";  // no memory for the whole text
    }
    if (std::strcmp(arguments[index], "--version") == 0) text = versionText();
    // Still empty means the argument is neither request; it is passed over and the next one is
    // tried.
    if (text.empty()) continue;
    writeIgnoringFailure(kStandardOutput, text);
    return true;
  }
  return false;
}

}  // namespace vesculan
