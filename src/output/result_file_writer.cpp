#include "output/result_file_writer.hpp"

#include <cstring>
#include <memory>
#include <new>

#include "model/failure_report.hpp"
#include "model/errno_failures.hpp"
#include "platform/file_open.hpp"
#include "platform/raw_io.hpp"

namespace vesculan {
namespace {

// Room for the longest line of the result files (3854 characters) and its values.
constexpr size_t kResultLineRoom = 4096;
constexpr size_t kResultValueRoom = 1024;

}  // namespace

ResultFileWriter::ResultFileWriter(const char* name, OpenFileList& openFiles)
    : name_(name), openFiles_(openFiles) {
  reserveLineRoom(kResultLineRoom, kResultValueRoom);
}

ResultFileWriter::~ResultFileWriter() {
  if (descriptor_ >= 0) (void)platform::closeDescriptor(descriptor_);
}

ResultFileWriter* ResultFileWriter::open(const char* name, OpenFileList& openFiles) {
  std::unique_ptr<ResultFileWriter> writer;
  try {
    writer.reset(new ResultFileWriter(name, openFiles));
  } catch (const std::bad_alloc&) {
    throw makeFailureReport(Failure::outOfMemory, ErrorOperation::none);
  }
  // Entered before the file is touched: a full list creates no file.
  openFiles.add(writer.get(), name);
  try {
    const platform::OpenedFile opened = platform::openWithFallbacks(name);
    if (opened.descriptor < 0) throw makeOpenFailure(opened.error, name);
    writer->descriptor_ = opened.descriptor;
    writer->cutPending_ = opened.existedBefore;
  } catch (...) {
    openFiles.remove(writer.get());
    throw;
  }
  return writer.release();
}

void ResultFileWriter::deliverLines(const ComposedLines& lines) {
  if (cutPending_) {
    cutPending_ = false;
    if (const int error = platform::cutToZeroLength(descriptor_); error != 0) {
      throw makeFailureReport(writeFailureForErrno(error), ErrorOperation::write,
                              name_);
    }
  }
  addToBlock(lines.data(), lines.size());
}

void ResultFileWriter::addToBlock(const char* bytes, size_t count) {
  const size_t total = blockSize_ + count;
  if (total > kWriteBlockSize) {
    // Every full block that a further byte follows is handed over now: the block and the
    // front of the new bytes in one gathered write, so that a long line costs one system
    // call and no copy. Only whole blocks go; at least one byte stays behind.
    const size_t handedOver = (total - 1) / kWriteBlockSize * kWriteBlockSize;
    const size_t fromBytes = handedOver - blockSize_;
    const int error = platform::writeAllGathered(descriptor_, block_, blockSize_, bytes, fromBytes);
    blockSize_ = 0;  // refused bytes are dropped, never handed over twice
    if (error != 0) {
      throw makeFailureReport(writeFailureForErrno(error), ErrorOperation::write,
                              name_);
    }
    bytes += fromBytes;
    count -= fromBytes;
  }
  std::memcpy(block_ + blockSize_, bytes, count);
  blockSize_ += count;
}

void ResultFileWriter::closeFile() {
  std::unique_ptr<ResultFileWriter> owned(this);
  openFiles_.remove(this);
  int error = 0;
  if (descriptor_ >= 0) {
    if (blockSize_ > 0) error = platform::writeAll(descriptor_, block_, blockSize_);
    blockSize_ = 0;
    const int closeError = platform::closeDescriptor(descriptor_);
    descriptor_ = -1;
    if (error == 0) error = closeError;
  }
  if (error != 0) {
    throw makeFailureReport(writeFailureForErrno(error), ErrorOperation::close, name_);
  }
}

void ResultFileWriter::closeFileAfterFault() noexcept {
  if (descriptor_ < 0) return;
  if (blockSize_ > 0) (void)platform::writeAll(descriptor_, block_, blockSize_);
  blockSize_ = 0;
  (void)platform::closeDescriptor(descriptor_);
  descriptor_ = -1;
}

}  // namespace vesculan
