// The lag map as one tidy table.

#include <charconv>
#include <string>

#include "output/replaced_file_writing.hpp"
#include "vesculan/lag_map.hpp"

namespace vesculan {
namespace {

constexpr size_t kPieceBytes = 64 * 1024;

void appendInteger(std::string& out, int64_t value) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace

void writeLagMapCsv(const LagMap& map, const std::filesystem::path& file) {
  writeFileReplacing(file.string(), [&](const ByteSink& sink) {
    std::string piece = "from,to,dr,dc,pairs,from_pairs,p\n";
    const int offset = map.maxOffset();
    for (int from = 1; from <= map.classCount(); ++from) {
      for (int to = 1; to <= map.classCount(); ++to) {
        for (int dr = -offset; dr <= offset; ++dr) {
          for (int dc = -offset; dc <= offset; ++dc) {
            if (dc == 0 && dr == 0) continue;
            for (const int64_t field : {int64_t{from}, int64_t{to}, int64_t{dr}, int64_t{dc},
                                        map.pairs(from, to, dc, dr), map.fromPairs(from, dc, dr)}) {
              appendInteger(piece, field);
              piece.push_back(',');
            }
            if (const std::optional<double> p = map.probability(from, to, dc, dr)) {
              char text[32];
              const auto result = std::to_chars(text, text + sizeof text, *p);
              piece.append(text, result.ptr);
            }
            piece.push_back('\n');
            if (piece.size() >= kPieceBytes) {
              sink(piece);
              piece.clear();
            }
          }
        }
      }
    }
    if (!piece.empty()) sink(piece);
  });
}

}  // namespace vesculan
