// The lag map as one tidy table.

#include <string>

#include "output/csv_line.hpp"
#include "output/replaced_file_writing.hpp"
#include "vesculan/lag_map.hpp"

namespace vesculan {

namespace {

// The table's bytes, handed to sink in pieces.
template <typename Sink>
void composeLagMapCsv(const LagMap& map, const Sink& sink) {
    std::string piece = "from,to,dr,dc,pairs,from_pairs,p\n";
    CsvLine line(piece);
    const int offset = map.maxOffset();
    for (int from = 1; from <= map.classCount(); ++from) {
      for (int to = 1; to <= map.classCount(); ++to) {
        for (int dr = -offset; dr <= offset; ++dr) {
          for (int dc = -offset; dc <= offset; ++dc) {
            // The zero offset gets no line, so 2 classes and a largest offset of 1 give 4 * 8 = 32
            // lines after the header.
            if (dc == 0 && dr == 0) continue;
            // The columns put dr before dc, while the map's methods take dc first.
            for (const int64_t field : {int64_t{from}, int64_t{to}, int64_t{dr}, int64_t{dc},
                                        map.pairs(from, to, dc, dr), map.fromPairs(from, dc, dr)}) {
              line.integer(field);
              line.comma();
            }
            // Without a probability the line ends right after its last comma, leaving the field p
            // empty.
            line.optionalReal(map.probability(from, to, dc, dr));
            line.end();
            // Tested only after a whole line, so a piece can run slightly past the limit but never
            // splits a line.
            if (piece.size() >= kCsvPieceBytes) {
              sink(piece);
              piece.clear();
            }
          }
        }
      }
    }
    if (!piece.empty()) sink(piece);
}

}  // namespace

void writeLagMapCsv(const LagMap& map, const std::filesystem::path& file) {
  writeFileReplacing(file.string(), [&](const ByteSink& sink) { composeLagMapCsv(map, sink); });
}

// Composes the whole table again and only adds up the piece sizes, so it costs as much formatting
// as writing it.
uint64_t lagMapCsvSize(const LagMap& map) {
  uint64_t bytes = 0;
  composeLagMapCsv(map, [&](const std::string& piece) { bytes += piece.size(); });
  return bytes;
}

}  // namespace vesculan
