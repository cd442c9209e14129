/*
 * Builds the whole legend as one string and hands it to the sink in a single write, pairing each
 * class with the category name at the same index.
 */
#include "legend_writer.hpp"

namespace vesculan::import {

std::filesystem::path legendPathFor(const std::filesystem::path& samplePath) {
  std::filesystem::path legend = samplePath;
  // "soil.tif" becomes "soil.legend.csv"; a name without an extension gets the ending added.
  legend.replace_extension(".legend.csv");
  return legend;
}

std::string quotedCsvField(const std::string& text) {
  std::string field = "\"";
  for (const char character : text) {
    if (character == '"') field += '"';
    field += character;
  }
  field += '"';
  return field;
}

void writeLegend(const ClassifiedGrid& grid, const std::vector<std::string>& categoryNames,
                 ByteSink& sink) {
  std::string text = "code,raster_value,category_name,cell_count\n";
  for (size_t index = 0; index < grid.classes.size(); ++index) {
    const ClassEntry& entry = grid.classes[index];
    // Only the name is quoted, since it alone may hold commas or quotes. An index past the end of
    // categoryNames gives an empty quoted field.
    text += std::to_string(entry.code) + "," + std::to_string(entry.rasterValue) + "," +
            quotedCsvField(index < categoryNames.size() ? categoryNames[index] : "") + "," +
            std::to_string(entry.cellCount) + "\n";
  }
  sink.write(text);
}

}  // namespace vesculan::import
