/*
 * Packs a grid's codes into one byte per cell and tallies the cells of each class in the same
 * pass.
 */
#include "estimate/class_image.hpp"

namespace vesculan {

ClassImage makeClassImage(int32_t columns, int32_t rows, int32_t classCount,
                          const int32_t* cells, std::ptrdiff_t rowStride) {
  ClassImage image;
  image.columns = columns;
  image.rows = rows;
  image.classCount = classCount;
  image.classes.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
  // One entry more than there are classes lets a code index its own count; entry 0 stays 0, as
  // cells left out are not tallied.
  image.cellCounts.assign(static_cast<size_t>(classCount) + 1, 0);
  for (int32_t row = 0; row < rows; ++row) {
    // rowStride counts codes, not bytes, and may exceed columns when rows are stored with spare
    // room.
    const int32_t* codes = cells + row * rowStride;
    uint8_t* classes = image.classes.data() + static_cast<size_t>(row) * columns;
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t code = codes[column];
      if (code >= 1 && code <= classCount) {
        classes[column] = static_cast<uint8_t>(code);
        ++image.cellCounts[static_cast<size_t>(code)];
      }
    }
  }
  return image;
}

}  // namespace vesculan
