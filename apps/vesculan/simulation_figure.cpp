/*
 * Builds the whole figure as one SVG string from class codes and class shares. The map's size
 * settles one panel, which all the maps share, and the panel settles the layout. The drawing
 * helper knows nothing of classes: it asks a colour function about cell indices and joins equal
 * neighbours into one rectangle. The public function supplies that function for each kind of map
 * and then adds the class key and the frequency scale.
 */
#include "simulation_figure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "vesculan/figure.hpp"

namespace vesculan::cli {
namespace {

constexpr int kPanelSide = 220;  // pixels of a map's longer side
constexpr int kGap = 16;
constexpr int kTitleHeight = 22;
constexpr const char* kNoDataColour = "#ffffff";

// Distinct class colours (qualitative), repeated beyond their number.
constexpr const char* kClassColours[] = {"#1b9e77", "#d95f02", "#7570b3", "#e7298a",
                                         "#66a61e", "#e6ab02", "#a6761d", "#666666",
                                         "#1f78b4", "#b2df8a", "#fb9a99", "#cab2d6"};

// Colours repeat after twelve classes: code 13 gives (13 - 1) % 12 = 0, the colour of class 1.
std::string classColour(int32_t code) {
  if (code <= 0) return kNoDataColour;
  return kClassColours[(code - 1) % (sizeof kClassColours / sizeof kClassColours[0])];
}

// Drops a zero decimal to keep the text short: 220.0 becomes 220, while 73.33 becomes 73.3.
std::string number(double value) {
  char text[32];
  // Pixels to a tenth suffice.
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string shown = text;
  if (shown.ends_with(".0")) shown.resize(shown.size() - 2);
  return shown;
}

struct Panel {
  int stride = 1;  // map cells per figure cell
  int shownColumns = 0;
  int shownRows = 0;
  // At least 1.1, as at most 200 cells share 220 pixels; a 5 x 5 map gets 44.
  double cellPixels = 1;
  double width = 0;
  double height = 0;
};

Panel panelFor(int columns, int rows) {
  Panel panel;
  // Rounds up, so 200 cells a side keep stride 1 and 201 get 2. A map of 450 x 300 gets stride 3
  // and shows 150 x 100 cells of 220 / 150 pixels. The shown counts round up too, so an incomplete
  // last block is still drawn.
  panel.stride = std::max(1, (std::max(columns, rows) + kFigureMapCells - 1) / kFigureMapCells);
  panel.shownColumns = (columns + panel.stride - 1) / panel.stride;
  panel.shownRows = (rows + panel.stride - 1) / panel.stride;
  panel.cellPixels =
      static_cast<double>(kPanelSide) / std::max(panel.shownColumns, panel.shownRows);
  panel.width = panel.cellPixels * panel.shownColumns;
  panel.height = panel.cellPixels * panel.shownRows;
  return panel;
}

// One map: runs of cells of the same colour along each shown row.
void drawMap(std::string& svg, const Panel& panel, int columns, double x, double y,
             const std::string& title, const std::function<std::string(size_t)>& colourOf) {
  svg += "<g class=\"map\"><text x=\"" + number(x) + "\" y=\"" + number(y - 6) +
         "\" font-family=\"sans-serif\" font-size=\"12\">" + title + "</text>\n";
  // The frame is filled with the no-data colour, which is why runs of that colour are skipped
  // below.
  svg += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(panel.width) +
         "\" height=\"" + number(panel.height) + "\" fill=\"" + kNoDataColour +
         "\" stroke=\"#999999\" stroke-width=\"0.5\"/>\n";
  for (int shownRow = 0; shownRow < panel.shownRows; ++shownRow) {
    // A block is shown by its first cell, with no averaging, so a thin feature between sampled
    // cells does not appear.
    const size_t row = static_cast<size_t>(shownRow) * panel.stride;
    int start = 0;
    std::string colour = colourOf(row * columns);
    // Goes one step past the last column, where the empty string differs from the running colour
    // and closes the last run. For colours A A B, step 2 writes a rectangle two cells wide and
    // step 3 one of a single cell.
    for (int shownColumn = 1; shownColumn <= panel.shownColumns; ++shownColumn) {
      const std::string next =
          shownColumn < panel.shownColumns
              ? colourOf(row * columns + static_cast<size_t>(shownColumn) * panel.stride)
              : std::string();
      if (next == colour) continue;
      if (colour != kNoDataColour)
        svg += "<rect x=\"" + number(x + start * panel.cellPixels) + "\" y=\"" +
               number(y + shownRow * panel.cellPixels) + "\" width=\"" +
               number((shownColumn - start) * panel.cellPixels) + "\" height=\"" +
               number(panel.cellPixels) + "\" fill=\"" + colour + "\"/>\n";
      start = shownColumn;
      colour = next;
    }
  }
  svg += "</g>\n";
}

}  // namespace

std::string simulationFigureSvg(const SimulationFigureData& data) {
  const Panel panel = panelFor(data.columns, data.rows);
  const size_t cells = static_cast<size_t>(data.columns) * data.rows;
  const int shown = std::min(data.realizationCount, kFigureRealizations);
  const int topPanels = shown + 1;
  // Wide enough for the top row, and for up to six classes. One realization and 8 classes give
  // max(2, 6) = 6 a row and 2 frequency rows; 4 realizations and 3 classes give 5 and 1.
  const int perRow = std::max(topPanels, std::min(data.classCount, 6));
  const int frequencyRows = (data.classCount + perRow - 1) / perRow;
  const double width = kGap + perRow * (panel.width + kGap);
  const double legendHeight = 24;
  // Each row takes title, map and gap: square maps with one frequency row need 16 + 2 x 258 + 24 =
  // 556 pixels.
  const double height =
      kGap + (1 + frequencyRows) * (kTitleHeight + panel.height + kGap) + legendHeight;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
         number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
         "\" shape-rendering=\"crispEdges\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  double y = kGap + kTitleHeight;
  for (int r = 0; r < shown; ++r) {
    const int32_t* codes = data.realizations.data() + static_cast<size_t>(r) * cells;
    drawMap(svg, panel, data.columns, kGap + r * (panel.width + kGap), y,
            "realization " + std::to_string(r + 1) + data.titleNote,
            [&](size_t cell) { return classColour(codes[cell]); });
  }
  drawMap(svg, panel, data.columns, kGap + shown * (panel.width + kGap), y,
          "most frequent class" + data.titleNote,
          [&](size_t cell) { return classColour(data.mostFrequent[cell]); });
  for (int k = 0; k < data.classCount; ++k) {
    const float* shares = data.frequencies.data() + static_cast<size_t>(k) * cells;
    // The 1 steps over the top row. With 6 a row, class 8 has k = 7 and lands in the second
    // frequency row, second column.
    const double rowY = y + (1 + k / perRow) * (kTitleHeight + panel.height + kGap);
    drawMap(svg, panel, data.columns, kGap + (k % perRow) * (panel.width + kGap), rowY,
            "frequency of class " + std::to_string(k + 1) + data.titleNote, [&](size_t cell) {
              // A share of 0 can also belong to a mapped cell, so the most frequent class tells
              // where data is missing. The explicit std::string gives both returns of the lambda
              // one type.
              if (data.mostFrequent[cell] == 0) return std::string(kNoDataColour);
              // Ten steps of the lag maps' colour scale keep the runs long.
              const double step = std::round(shares[cell] * 10.0) / 10.0;
              return lagMapColour(step);
            });
  }
  // The class key.
  double keyX = kGap;
  const double keyY = height - legendHeight + 4;
  for (int k = 1; k <= data.classCount; ++k) {
    svg += "<rect x=\"" + number(keyX) + "\" y=\"" + number(keyY) +
           "\" width=\"12\" height=\"12\" fill=\"" + classColour(k) + "\"/>";
    svg += "<text x=\"" + number(keyX + 16) + "\" y=\"" + number(keyY + 10) +
           "\" font-family=\"sans-serif\" font-size=\"11\">class " + std::to_string(k) +
           "</text>\n";
    keyX += 70;
  }
  // The frequencies' scale.
  keyX += 20;
  svg += "<text x=\"" + number(keyX) + "\" y=\"" + number(keyY + 10) +
         "\" font-family=\"sans-serif\" font-size=\"11\">frequency 0</text>\n";
  keyX += 66;
  // Eleven boxes of 12 pixels, in the same tenths the maps are rounded to, end at 132, and the
  // closing label stands 4 pixels beyond.
  for (int step = 0; step <= 10; ++step) {
    svg += "<rect x=\"" + number(keyX + step * 12) + "\" y=\"" + number(keyY) +
           "\" width=\"12\" height=\"12\" fill=\"" + lagMapColour(step / 10.0) + "\"/>";
  }
  svg += "<text x=\"" + number(keyX + 136) + "\" y=\"" + number(keyY + 10) +
         "\" font-family=\"sans-serif\" font-size=\"11\">1</text>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace vesculan::cli
