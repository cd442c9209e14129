/*
 * Formats the grid as text in one reused string that goes to the sink whenever it reaches 64 KiB,
 * so a large grid is not held whole as text.
 */
#include "sample_file_writer.hpp"

#include <charconv>
#include <cstdint>
#include <string>

namespace vesculan::import {
namespace {

constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kLongestNumber = 11;  // "-2147483648"

void appendNumber(std::string& text, int64_t number) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  text.append(digits, result.ptr);
}

}  // namespace

void writeSampleFile(const ClassifiedGrid& grid, ByteSink& sink) {
  std::string text;
  // Room for a nearly full chunk plus a blank, a number and a line feed, because the size is
  // tested only after a number has been added.
  text.reserve(kChunkSize + kLongestNumber + 2);
  appendNumber(text, grid.columnCount);
  text += ' ';
  appendNumber(text, grid.rowCount);
  text += "\n1 ";
  appendNumber(text, grid.lastClass);
  text += '\n';
  for (int32_t row = 0; row < grid.rowCount; ++row) {
    for (int32_t column = 0; column < grid.columnCount; ++column) {
      if (column > 0) text += ' ';
      appendNumber(text, grid.code(column, row));
      if (text.size() >= kChunkSize) {
        sink.write(text);
        text.clear();
      }
    }
    text += '\n';
  }
  // Sends the rest, which is at least the last line feed if the grid has rows.
  sink.write(text);
}

}  // namespace vesculan::import
