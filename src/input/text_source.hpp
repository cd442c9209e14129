#pragma once
// One open input read in blocks: the sample file (kFileBlockSize bytes a read) or standard
// input (kConsoleBlockSize bytes a read).

#include <cstdint>
#include <string>

#include "model/limits.hpp"
#include "model/open_file_list.hpp"

namespace vesculan {

enum class TextSourceKind { file, standardInput };

class TextSource final : public OpenFile {
 public:
  // Opens the named file with the usual fallbacks (a missing file is created empty) and
  // enters it in the open-file list. Throws FailureReport.
  static TextSource openFile(const char* name);
  // Standard input, named "CON" in reports. Console rules apply when standard input and
  // standard output are both terminals (decided here, once).
  static TextSource standardInput();
  // A source that reads a descriptor the caller owns (tests, library users).
  TextSource(int descriptor, TextSourceKind kind, std::string name, bool interactive);

  TextSource(TextSource&& other) noexcept;
  TextSource& operator=(TextSource&&) = delete;
  ~TextSource();

  // Closes a file opened by openFile and leaves the open-file list; no-op otherwise.
  void close() noexcept;
  void closeFile() override { close(); }
  void closeFileAfterFault() noexcept override { close(); }

  TextSourceKind kind() const noexcept { return kind_; }
  const std::string& name() const noexcept { return name_; }
  bool interactive() const noexcept { return interactive_; }

  // Next byte, reading a new block when the current one is used up. Throws the end-of-file
  // or read failure (operation READ, this source's name). Defined in the .cpp; the reader's
  // scanning loops use the block directly through the accessors below.
  int nextByte();

  // Block access for scanning in place.
  const char* blockData() const noexcept { return block_; }
  int32_t position() const noexcept { return position_; }
  int32_t filled() const noexcept { return filled_; }
  void setPosition(int32_t position) noexcept { position_ = position; }
  // Reads the next block; throws as nextByte does.
  void refill();

 private:
  int descriptor_ = -1;
  TextSourceKind kind_ = TextSourceKind::file;
  std::string name_;
  bool interactive_ = false;
  bool ownsDescriptor_ = false;
  bool atEndOfData_ = false;  // the final LF has been supplied
  int32_t capacity_ = kFileBlockSize;
  int32_t position_ = 0;
  int32_t filled_ = 0;
  char block_[kFileBlockSize + 1] = {};
};

}  // namespace vesculan
