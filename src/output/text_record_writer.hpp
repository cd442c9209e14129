#pragma once
// Builds one text line at a time, free-form or formatted by a LineLayout, and hands it to
// the console or to a result file. (Interface pinned by the run; the implementation owns
// everything private.)

#include <cstdint>
#include <memory>
#include <string_view>

#include "model/open_file_list.hpp"
#include "output/line_layout.hpp"

namespace vesculan {

class TextRecordWriter {
 public:
  // The one console writer of the run (standard output, named "CON").
  static TextRecordWriter& console();

  // Opens (creates or replaces as a whole) a result file and enters it in the open-file
  // list. Throws FailureReport (operation OPEN and the name; out of memory without one).
  static TextRecordWriter* openResultFile(const char* name);

  void beginLine();                          // a free-form line
  void beginLine(const LineLayout& layout);  // a formatted line
  void putText(std::string_view text);
  void putInteger(int32_t value);
  void putReal(float value);
  void setRepeatCount(int32_t count);
  // Lays the line out and passes it on; throws FailureReport (operation WRITE) when a result
  // file's bytes are refused.
  void endLine();

  // Hands the rest of the block to the system, closes the file, leaves the open-file list and
  // frees the writer. Throws FailureReport (operation CLOSE) when the bytes are refused; the
  // file is closed and the writer freed all the same.
  static void closeResultFile(TextRecordWriter* writer);
};

}  // namespace vesculan
