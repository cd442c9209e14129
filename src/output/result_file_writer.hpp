#pragma once
// A result file's writer: lines gathered in a block of kWriteBlockSize bytes, a full block
// handed to the system only when a further byte is to be added, the partial block at
// closing. An existing file is opened unchanged and cut to zero length before its first line,
// so that it ends up holding exactly the lines written since the opening.
//
// The writer is entered in an open-file list for its whole life, so that whoever ends the
// work (closeFile) or an arithmetic-fault handler (closeFileAfterFault) can close it.

#include <cstddef>
#include <string>

#include "model/limits.hpp"
#include "output/text_record_writer.hpp"
#include "vesculan/open_files.hpp"

namespace vesculan {

class ResultFileWriter final : public TextRecordWriter, public OpenFile {
 public:
  // Opens name with the fallbacks of platform::openWithFallbacks and enters the writer in
  // openFiles. Throws Error: the open failures (OPEN, the name), out of memory.
  static ResultFileWriter* open(const char* name, OpenFileList& openFiles);

  // Hands the partial block to the system, closes the file, leaves its open-file list and frees
  // this writer (it must not be used afterwards). Throws Error (CLOSE, the name)
  // when the bytes or the closing are refused; the file is closed and the writer freed
  // all the same.
  void closeFile() override;
  // Hands over the partial block and closes, ignoring failures; only write and close, for
  // the signal handler. The writer stays allocated and in no further use.
  void closeFileAfterFault() noexcept override;

  const std::string& name() const noexcept { return name_; }

  ~ResultFileWriter() override;

 private:
  ResultFileWriter(const char* name, OpenFileList& openFiles);

  void deliverLines(const ComposedLines& lines) override;
  ResultFileWriter* asResultFile() noexcept override { return this; }
  // Adds bytes to the block, handing over the full blocks that further bytes follow.
  // Throws Error (WRITE) when the system refuses them.
  void addToBlock(const char* bytes, size_t count);

  std::string name_;
  OpenFileList& openFiles_;
  int descriptor_ = -1;
  bool cutPending_ = false;
  size_t blockSize_ = 0;
  char block_[kWriteBlockSize];
};

}  // namespace vesculan
