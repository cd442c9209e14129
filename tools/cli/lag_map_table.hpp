#pragma once
// lag-map.csv: the pairs of every offset of a lag map, under the header
//   from,to,dr,dc,pairs,from_pairs,p
// one line for every from-class, to-class, row offset dr and column offset dc (in that
// order, each rising, -M to M), offset (0, 0) left out; dr counts rows down (south), dc
// columns right (east); p empty where the from-class has no pair at that offset. LF line
// ends; p in the shortest form that reads back to the same double.

#include <cstdint>
#include <functional>
#include <string_view>

namespace vesculan::cli {

inline constexpr std::string_view kLagMapCsvHeader = "from,to,dr,dc,pairs,from_pairs,p\n";

struct OffsetCounts {
  int64_t pairs = 0;
  int64_t fromPairs = 0;
};

// counts(from, to, dr, dc) gives the pairs of one class pair and offset; sink takes the
// table's bytes in pieces of a few tens of kilobytes.
void writeLagMapCsvTo(int classCount, int maxOffset,
                      const std::function<OffsetCounts(int from, int to, int dr, int dc)>& counts,
                      const std::function<void(std::string_view bytes)>& sink);

}  // namespace vesculan::cli
