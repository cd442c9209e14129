#pragma once
// One open input read in blocks: the sample file (kFileBlockSize bytes a read) or standard
// input (kConsoleBlockSize bytes a read). Bytes are taken as they are, without any line-end
// or character-set translation.
//
// Ends of data: when the data end without a final LF, one LF is supplied, so the last line
// counts as a complete line; a further read is the end-of-file failure. On an interactive
// terminal every block is one typed line: the console the source talks to checks it by its
// rules (vesculan/typed_input.hpp), and a line cut short by Ctrl-D is completed with an LF.
// A short read from a pipe or a file is no line end: only the end of the data supplies the
// LF.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/failure_report.hpp"
#include "model/limits.hpp"
#include "vesculan/open_files.hpp"
#include "vesculan/typed_input.hpp"

namespace vesculan {

enum class TextSourceKind { file, standardInput };

class TextSource final : public OpenFile {
 public:
  // Opens the named file with the usual fallbacks (a missing file is created empty) and,
  // when a list is given, enters it there while it is open. Throws Error.
  static TextSource openFile(const char* name, OpenFileList* openFiles = nullptr);
  // Opens an existing file for reading only (nothing is created) and, when a list is given,
  // enters it there while it is open. Throws Error.
  static TextSource openForReading(const std::string& name, OpenFileList* openFiles = nullptr);
  // Standard input, named "CON" in reports. It is an interactive terminal when standard
  // input and standard output are both terminals (decided here, once); console then checks
  // every typed block, and a read request tells it before it reads and once it has ended.
  static TextSource standardInput(TypedRequestConsole* console);
  // Bytes in memory read as if from a file of that name, in kFileBlockSize blocks (or in
  // kConsoleBlockSize blocks for kind standardInput, as from a pipe). The bytes are not
  // copied: they must outlive the source.
  static TextSource fromBytes(std::string_view bytes, std::string name,
                              TextSourceKind kind = TextSourceKind::file);
  // Bytes in memory read as typed at an interactive terminal in canonical mode, named
  // "CON": each block read returns at most one line up to and including its LF; byte 4
  // (Ctrl-D) pushes out the line typed so far, and at the start of a line makes the read
  // return nothing. console, when given, checks the lines and hears of the requests as for
  // standardInput. The bytes must outlive the source.
  static TextSource fromTypedLines(std::string_view typed,
                                   TypedRequestConsole* console = nullptr);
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
  // The console a typed read request talks to; nullptr for files and memory.
  TypedRequestConsole* console() const noexcept { return console_; }

  // Next byte, reading a new block when the current one is used up. Throws the end-of-file
  // or read failure (operation READ, this source's name).
  int nextByte();

  // Block access for scanning in place. blockData()[filled()] always holds an LF that is
  // not part of the data, so a scanning loop may stop on it instead of testing the end.
  const char* blockData() const noexcept { return block_; }
  int32_t position() const noexcept { return position_; }
  int32_t filled() const noexcept { return filled_; }
  void setPosition(int32_t position) noexcept { position_ = position; }
  // Reads the next block and stands at its first byte; throws as nextByte does.
  void refill();

 private:
  enum class Origin : char { descriptor, memory, typedLines };

  TextSource(TextSourceKind kind, std::string name, bool interactive) noexcept;
  // One block read from wherever the bytes come from: the byte count, 0 at the end of the
  // data, or -1 with the system's reason in *error.
  int32_t readBlock(int* error) noexcept;
  int32_t readMemoryBlock() noexcept;
  int32_t readTypedLine() noexcept;
  [[noreturn]] void fail(Failure failure) const;

  Origin origin_ = Origin::descriptor;
  int descriptor_ = -1;
  TextSourceKind kind_ = TextSourceKind::file;
  std::string name_;
  bool interactive_ = false;
  bool ownsDescriptor_ = false;
  OpenFileList* openFiles_ = nullptr;  // the list this source is entered in, if any
  TypedRequestConsole* console_ = nullptr;
  bool lastByteWasLineFeed_ = true;  // no data yet counts as standing at a line start
  const char* memoryBytes_ = nullptr;
  size_t memorySize_ = 0;
  size_t memoryOffset_ = 0;
  int32_t capacity_ = kFileBlockSize;
  int32_t position_ = 0;
  int32_t filled_ = 0;
  char block_[kFileBlockSize + 1] = {'\n'};
};

}  // namespace vesculan
