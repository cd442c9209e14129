#pragma once
// What the console program shows, and small grids the end-to-end tests share.

#include <string>

namespace vesculan::testing {

inline const std::string kReadLine = " Read data in ASCII format in sampledata.txt.";
// Up to the prompt, whose line end a later line or the end of the run writes.
inline const std::string kUpToPrompt = kReadLine + "\r\nTolerance width:";
// Up to " Write Result" when standard input is not a terminal, ended by the end of the run.
inline const std::string kConsoleUpToWrite =
    kUpToPrompt + "\r\nCalculate TRANSIOGRAMS\r\n Write Result\r\n";
// A whole normal run when standard input is not a terminal.
inline const std::string kNormalConsole = kConsoleUpToWrite + "Stop - Program terminated.\r\n\r\n";

// Codes 1, 2, 1 in one column: one result file of 709 bytes, less than one block.
inline const std::string kSmallGrid = "1 3\n1 2\n1\n2\n1\n";
// Nine classes in one row: two result files.
inline const std::string kNineClassGrid = "9 1\n1 9\n1 2 3 4 5 6 7 8 9\n";

}  // namespace vesculan::testing
