#pragma once
// The classes a figure shows, as the --classes option names them: "1,3,5", "2-4", "1,4-6".

#include <cstdint>
#include <string_view>
#include <vector>

namespace vesculan::plot {

// The classes named, in rising order. Items are class numbers or ranges FIRST-LAST,
// separated by commas; blanks around an item are allowed. Throws UsageError for an empty
// list or item, a non-number, a class outside 1 to 35, a backward range or a class named
// twice.
std::vector<int32_t> parseClassList(std::string_view text);

}  // namespace vesculan::plot
