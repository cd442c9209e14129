#pragma once
// Result file 1 of the worked example, byte for byte: 2 classes, width 2, 3 lags centred at
// 1, 3 and 5; proportions 0.25 and 0.75; at lag 1 the probabilities 0.6, 0.4, 2/15, 13/15,
// at lag 2 0.5, 0.5, 0.25, 0.75, at lag 3 1/32, 31/32, 0, 1; rows 3 to 8 zero.

#include <string>

namespace vesculan::testing {

inline const std::string kWorkedExampleResultFile =
    " Tolerance width (data pairs into one lag)          2\r\n"
    " Class proportions\r\n"
    "   .2500;  .7500;\r\n"
    " Omni-directional Experiental Transiograms\r\n"
    "  h ;p( 1, 1); p( 1, 2); p( 2, 1); p( 2, 2); p( 3, 1); p( 3, 2); p( 4, 1); p( 4, 2); "
    "p( 5, 1); p( 5, 2); p( 6, 1); p( 6, 2); p( 7, 1); p( 7, 2); p( 8, 1); p( 8, 2);\r\n"
    "   0; 1.0000;  .0000;  .0000; 1.0000;  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;"
    "  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;\r\n"
    "   1;  .6000;  .4000;  .1333;  .8667;  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;"
    "  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;\r\n"
    "   3;  .5000;  .5000;  .2500;  .7500;  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;"
    "  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;\r\n"
    "   5;  .0313;  .9688;  .0000; 1.0000;  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;"
    "  .0000;  .0000;  .0000;  .0000;  .0000;  .0000;\r\n";

}  // namespace vesculan::testing
