#pragma once
// Builds one text line at a time, free-form or formatted by a LineLayout, and hands it to
// where its bytes go: a result file (result_file_writer.hpp). The composer lays a line out
// into bytes; a writer only delivers them.

#include <cstdint>
#include <string_view>

#include "output/line_composer.hpp"
#include "output/line_layout.hpp"
#include "vesculan/open_files.hpp"

namespace vesculan {

class ResultFileWriter;

class TextRecordWriter {
 public:
  // Opens (creates or replaces as a whole) a result file and enters it in openFiles while it
  // is open. Throws Error (operation OPEN and the name; out of memory without one).
  static TextRecordWriter* openResultFile(const char* name, OpenFileList& openFiles);

  void beginLine();                          // a free-form line
  void beginLine(const LineLayout& layout);  // a formatted line; layout lives until endLine
  void putText(std::string_view text);
  void putInteger(int32_t value) {
    if (!composer_.tryAddInteger(value)) putIntegerSlowly(value);
  }
  void putReal(float value) {
    if (!composer_.tryAddReal(value)) putRealSlowly(value);
  }
  void setRepeatCount(int32_t count) noexcept;
  // Lays the line out and passes it on; throws Error (operation WRITE) when a result
  // file's bytes are refused.
  void endLine();

  // Hands the rest of the block to the system, closes the file, leaves the open-file list and
  // frees the writer. Throws Error (operation CLOSE) when the bytes are refused; the
  // file is closed and the writer freed all the same. Does nothing for nullptr or a writer
  // that is no result file.
  static void closeResultFile(TextRecordWriter* writer);

  TextRecordWriter(const TextRecordWriter&) = delete;
  TextRecordWriter& operator=(const TextRecordWriter&) = delete;

 protected:
  TextRecordWriter() = default;
  virtual ~TextRecordWriter() = default;

  // Room for lines and values of the expected size; throws the out-of-memory Error.
  void reserveLineRoom(size_t lineBytes, size_t valueCount);

 private:
  // Takes the finished lines of one endLine, each followed by CR LF.
  virtual void deliverLines(const ComposedLines& lines) = 0;
  void putIntegerSlowly(int32_t value);
  void putRealSlowly(float value);
  virtual ResultFileWriter* asResultFile() noexcept { return nullptr; }

  LineComposer composer_;
};

}  // namespace vesculan
