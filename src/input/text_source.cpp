/*
 * Delivers the bytes of a descriptor or of memory in blocks held in block_. The factories set
 * where the bytes come from and whether the source must close the descriptor. refill gets each
 * block through readBlock, which chooses the read by origin_, and then settles the end of data,
 * the typed-line rules and the LF behind the block. Callers take bytes by nextByte, or scan the
 * block in place and store their position, calling refill once it is used up.
 */
#include "input/text_source.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/errno_failures.hpp"
#include "platform/file_open.hpp"
#include "platform/raw_io.hpp"
#include "platform/terminal.hpp"

namespace vesculan {
namespace {

constexpr char kLineFeed = '\n';
constexpr char kControlD = 4;

int32_t blockCapacityFor(TextSourceKind kind) {
  return kind == TextSourceKind::file ? kFileBlockSize : kConsoleBlockSize;
}

}  // namespace

TextSource::TextSource(TextSourceKind kind, std::string name, bool interactive) noexcept
    : kind_(kind),
      name_(std::move(name)),
      interactive_(interactive),
      capacity_(blockCapacityFor(kind)) {}

TextSource::TextSource(int descriptor, TextSourceKind kind, std::string name, bool interactive)
    : TextSource(kind, std::move(name), interactive) {
  // ownsDescriptor_ stays false, so close leaves this descriptor open for the caller.
  descriptor_ = descriptor;
}

TextSource TextSource::openFile(const char* name, OpenFileList* openFiles) {
  const platform::OpenedFile opened = platform::openWithFallbacks(name);
  if (opened.descriptor < 0) throw makeOpenFailure(opened.error, name);
  TextSource source(TextSourceKind::file, name, false);
  source.descriptor_ = opened.descriptor;
  source.ownsDescriptor_ = true;  // closed by the destructor should the entry be refused
  if (openFiles != nullptr) {
    openFiles->add(&source, name);
    // Set only after add has succeeded: if add throws, the destructor closes the descriptor but
    // does not try to remove an entry that was never made.
    source.openFiles_ = openFiles;
  }
  // If the return moves the source instead of building it in place, the move constructor enters
  // the new address in the list.
  return source;
}

TextSource TextSource::openForReading(const std::string& name, OpenFileList* openFiles) {
  int error = 0;
  const int descriptor = platform::openForReading(name.c_str(), &error);
  if (descriptor < 0) throw makeOpenFailure(error, name);
  TextSource source(TextSourceKind::file, name, false);
  source.descriptor_ = descriptor;
  source.ownsDescriptor_ = true;
  if (openFiles != nullptr) {
    openFiles->add(&source, name.c_str());
    source.openFiles_ = openFiles;
  }
  return source;
}

TextSource TextSource::standardInput(TypedRequestConsole* console) {
  TextSource source(platform::kStandardInput, TextSourceKind::standardInput, kConsoleName,
                    platform::consoleIsInteractive());
  source.console_ = console;
  return source;
}

TextSource TextSource::fromBytes(std::string_view bytes, std::string name, TextSourceKind kind) {
  TextSource source(kind, std::move(name), false);
  source.origin_ = Origin::memory;
  source.memoryBytes_ = bytes.data();
  source.memorySize_ = bytes.size();
  return source;
}

TextSource TextSource::fromTypedLines(std::string_view typed, TypedRequestConsole* console) {
  // Marked interactive whatever the real terminal is, so that refill applies the typed-line rules
  // to these bytes.
  TextSource source(TextSourceKind::standardInput, kConsoleName, true);
  source.console_ = console;
  source.origin_ = Origin::typedLines;
  source.memoryBytes_ = typed.data();
  source.memorySize_ = typed.size();
  return source;
}

TextSource::TextSource(TextSource&& other) noexcept
    : origin_(other.origin_),
      descriptor_(other.descriptor_),
      kind_(other.kind_),
      name_(std::move(other.name_)),
      interactive_(other.interactive_),
      ownsDescriptor_(other.ownsDescriptor_),
      openFiles_(other.openFiles_),
      console_(other.console_),
      lastByteWasLineFeed_(other.lastByteWasLineFeed_),
      memoryBytes_(other.memoryBytes_),
      memorySize_(other.memorySize_),
      memoryOffset_(other.memoryOffset_),
      capacity_(other.capacity_),
      position_(other.position_),
      filled_(other.filled_) {
  // The extra byte is the LF behind the data; a source that has not been read yet copies just that
  // one.
  std::memcpy(block_, other.block_, static_cast<size_t>(filled_) + 1);
  if (openFiles_ != nullptr) {
    // The entry moves to this object. Removing first frees a place, so adding cannot be
    // refused; the file moves to the end of the list, which only orders the closing.
    openFiles_->remove(&other);
    openFiles_->add(this, name_.c_str());
  }
  // With no list and no descriptor left, the close run by the other object's destructor does
  // nothing.
  other.ownsDescriptor_ = false;
  other.openFiles_ = nullptr;
  other.descriptor_ = -1;
}

TextSource::~TextSource() { close(); }

// Each resource is marked as gone when it is released, so a second call does nothing, such as the
// destructor's after readSampleGrid has closed the source.
void TextSource::close() noexcept {
  if (openFiles_ != nullptr) {
    openFiles_->remove(this);
    openFiles_ = nullptr;
  }
  if (ownsDescriptor_) {
    // Nothing was written to the file, so nothing can be lost by a failed close.
    (void)platform::closeDescriptor(descriptor_);
    ownsDescriptor_ = false;
    descriptor_ = -1;
  }
}

int TextSource::nextByte() {
  if (position_ == filled_) refill();
  // The cast keeps bytes above 127 positive: 0xE9 comes back as 233.
  return static_cast<unsigned char>(block_[position_++]);
}

void TextSource::refill() {
  int error = 0;
  int32_t got = readBlock(&error);
  if (got < 0) fail(Failure::readFailed);
  if (got == 0) {
    // For the data "12" without an LF, the first refill delivers "12", the second the supplied LF,
    // and the third fails here. Empty data fail at the first refill, because lastByteWasLineFeed_
    // starts out true.
    if (lastByteWasLineFeed_) fail(Failure::endOfFile);
    block_[0] = kLineFeed;  // the final LF the data lack
    got = 1;
  } else if (interactive_) {
    // Checked before an LF is added, so the console sees only the bytes that were read.
    if (console_ != nullptr) console_->checkTypedBlock(block_, got, capacity_, name_);
    if (block_[got - 1] != kLineFeed) block_[got++] = kLineFeed;  // a line cut by Ctrl-D
  }
  lastByteWasLineFeed_ = block_[got - 1] == kLineFeed;
  filled_ = got;
  position_ = 0;
  block_[got] = kLineFeed;  // the stop mark behind the data
}

// The two memory origins return 0 or more and leave error alone; only the descriptor read can
// report a failure.
int32_t TextSource::readBlock(int* error) noexcept {
  switch (origin_) {
    case Origin::memory:
      return readMemoryBlock();
    case Origin::typedLines:
      return readTypedLine();
    case Origin::descriptor:
      break;
  }
  return static_cast<int32_t>(platform::readBlock(descriptor_, block_,
                                                  static_cast<size_t>(capacity_), error));
}

int32_t TextSource::readMemoryBlock() noexcept {
  // memoryOffset_ never passes memorySize_, so the subtraction cannot wrap.
  const size_t count = std::min(memorySize_ - memoryOffset_, static_cast<size_t>(capacity_));
  // An empty view may hold a null pointer, which memcpy must not be given even for 0 bytes.
  if (count > 0) std::memcpy(block_, memoryBytes_ + memoryOffset_, count);
  memoryOffset_ += count;
  return static_cast<int32_t>(count);
}

// Typed bytes "12", Ctrl-D, "34", LF come out as two blocks, "12" and "34" with its LF; refill
// completes the first with an LF of its own.
int32_t TextSource::readTypedLine() noexcept {
  const char* const start = memoryBytes_ + memoryOffset_;
  const size_t remaining = memorySize_ - memoryOffset_;
  size_t lineLength = remaining;
  bool endedByControlD = false;
  for (size_t index = 0; index < remaining; ++index) {
    if (start[index] == kLineFeed) {
      lineLength = index + 1;
      break;
    }
    if (start[index] == kControlD) {
      lineLength = index;
      endedByControlD = true;
      break;
    }
  }
  const size_t count = std::min(lineLength, static_cast<size_t>(capacity_));
  if (count > 0) std::memcpy(block_, start, count);
  memoryOffset_ += count;
  // A line longer than the block comes out in pieces, and Ctrl-D is stepped over only with the
  // last one. At a line start the count is 0, which refill takes as the end of the data, yet the
  // offset still moves on, so a later read continues behind the Ctrl-D.
  if (endedByControlD && count == lineLength) ++memoryOffset_;  // Ctrl-D is no data
  return static_cast<int32_t>(count);
}

void TextSource::fail(Failure failure) const {
  throw makeFailureReport(failure, ErrorOperation::read, name_);
}

}  // namespace vesculan
