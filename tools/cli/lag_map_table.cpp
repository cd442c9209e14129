/*
 * Formats lag map counts as CSV text and passes it to a sink in bounded pieces, so a large table
 * is never held whole in memory.
 */
#include "lag_map_table.hpp"

#include <charconv>
#include <string>

namespace vesculan::cli {
namespace {

constexpr size_t kPieceBytes = 64 * 1024;

template <typename Number>
void append(std::string& out, Number value) {
  // Enough for the longest values used here: 20 characters for an int64_t and 24 for a double in
  // shortest form.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace

void writeLagMapCsvTo(int classCount, int maxOffset,
                      const std::function<OffsetCounts(int from, int to, int dr, int dc)>& counts,
                      const std::function<void(std::string_view bytes)>& sink) {
  std::string piece(kLagMapCsvHeader);
  // A piece is checked only after a full line, so it can pass the limit by part of one line; the
  // extra 256 bytes hold that without reallocating.
  piece.reserve(kPieceBytes + 256);
  for (int from = 1; from <= classCount; ++from) {
    for (int to = 1; to <= classCount; ++to) {
      for (int dr = -maxOffset; dr <= maxOffset; ++dr) {
        for (int dc = -maxOffset; dc <= maxOffset; ++dc) {
          if (dr == 0 && dc == 0) continue;
          const OffsetCounts offset = counts(from, to, dr, dc);
          append(piece, from);
          piece += ',';
          append(piece, to);
          piece += ',';
          append(piece, dr);
          piece += ',';
          append(piece, dc);
          piece += ',';
          append(piece, offset.pairs);
          piece += ',';
          append(piece, offset.fromPairs);
          piece += ',';
          // With 3 of 4 pairs the line ends in 3,4,0.75, and with no from-pairs it ends in 0,0,
          // and an empty field, which avoids dividing by zero.
          if (offset.fromPairs > 0) {
            append(piece,
                   static_cast<double>(offset.pairs) / static_cast<double>(offset.fromPairs));
          }
          piece += '\n';
          if (piece.size() >= kPieceBytes) {
            // The buffer is reused right after this call, so the sink must finish with the bytes
            // before it returns.
            sink(piece);
            piece.clear();
          }
        }
      }
    }
  }
  if (!piece.empty()) sink(piece);
}

}  // namespace vesculan::cli
