/*
 * Writes a result as comma-separated text, to a sink or into a file through writeFileReplacing.
 * All lines are appended to one string, piece, which goes to the sink whenever it is large enough
 * and once more at the end.
 */
#include <cmath>
#include <cstdint>
#include <string>

#include "output/csv_line.hpp"
#include "output/replaced_file_writing.hpp"
#include "vesculan/tidy_csv.hpp"

namespace vesculan {

// A tolerance of 180 decides before the kind is looked at. A cone shows both angles: azimuth 45
// and dip 30 give 45/30.
std::string tidyDirectionLabel(const Direction& direction) {
  if (direction.tolerance == 180) return "omni";
  std::string label;
  CsvLine fields(label);
  switch (direction.kind) {
    case DirectionKind::cone:
      fields.real(direction.azimuth);
      fields.text("/");
      fields.real(direction.dip);
      break;
    case DirectionKind::vertical: fields.text("vertical"); break;
    case DirectionKind::horizontal: fields.text("horizontal"); break;
    default: fields.real(direction.azimuth);
  }
  return label;
}

void writeTidyCsvTo(const Transiograms& result, std::optional<double> cellSize,
                    const std::function<void(std::string_view bytes)>& sink) {
  std::string piece;
  // The size is tested only after a whole line, so piece can run past kCsvPieceBytes; the extra
  // 512 bytes leave room for that.
  piece.reserve(kCsvPieceBytes + 512);
  piece.append(kTidyCsvHeader);
  CsvLine line(piece);
  const bool wholeWidth = result.width() > 0;
  const bool inMapUnits = result.distanceUnit() == DistanceUnit::mapUnits;
  for (int direction = 0; direction < result.directionCount(); ++direction) {
    const Direction sector = result.direction(direction);
    // The first two fields are the same on every line of a direction, so they are composed once.
    // For the whole circle they read "omni," with the tolerance left empty.
    std::string directionFields = tidyDirectionLabel(sector);
    {
      CsvLine fields(directionFields);
      fields.comma();
      if (sector.tolerance != 180) fields.real(sector.tolerance);
    }
    for (int from = 1; from <= result.classCount(); ++from) {
      for (int to = 1; to <= result.classCount(); ++to) {
        for (int lag = 1; lag <= result.lagCount(); ++lag) {
          const double meanDistance = result.meanDistance(lag, direction);
          // NaN marks a lag without pairs; its distance fields stay empty, but their commas are
          // still written to keep the columns in place.
          const bool lagHasPairs = !std::isnan(meanDistance);
          line.text(directionFields);
          line.comma();
          line.integer(from);
          line.comma();
          line.integer(to);
          line.comma();
          line.integer(lag);
          line.comma();
          if (wholeWidth) {
            line.integer(result.lagCentre(lag));
          } else {
            line.real(result.lagCentreDistance(lag));
          }
          line.comma();
          if (lagHasPairs) line.real(meanDistance);
          line.comma();
          // A result in map units needs no cell size to be in map units.
          if (lagHasPairs && inMapUnits) {
            line.real(meanDistance);
          } else if (lagHasPairs && cellSize) {
            // A mean of 2.5 cell widths with a cell size of 10 gives 25.
            line.real(meanDistance * *cellSize);
          }
          line.comma();
          line.integer(result.pairs(from, to, lag, direction));
          line.comma();
          line.integer(result.fromPairs(from, lag, direction));
          line.comma();
          line.optionalReal(result.probability(from, to, lag, direction));
          line.end();
          // The sink must be done with the bytes when it returns, as piece is cleared and
          // refilled. Each piece ends at a line end.
          if (piece.size() >= kCsvPieceBytes) {
            sink(piece);
            piece.clear();
          }
        }
      }
    }
  }
  // Delivers the remainder, which is the header alone for a result without lines.
  if (!piece.empty()) sink(piece);
}

}  // namespace vesculan

namespace vesculan {

void writeTidyCsv(const Transiograms& result, const std::filesystem::path& file,
                  std::optional<double> cellSize) {
  writeFileReplacing(file.string(), [&](const ByteSink& sink) {
    writeTidyCsvTo(result, cellSize, sink);
  });
}

}  // namespace vesculan
