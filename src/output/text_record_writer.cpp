/*
 * Forwards the parts of a line to the composer and, at endLine, the finished bytes to the derived
 * writer's deliverLines. A line runs from beginLine through the put calls to endLine. The try
 * blocks turn std::bad_alloc into the out-of-memory Error, so that callers handle one failure
 * type.
 */
#include "output/text_record_writer.hpp"

#include <new>

#include "model/failure_report.hpp"
#include "output/result_file_writer.hpp"

namespace vesculan {
namespace {

[[noreturn]] void failForWantOfMemory() {
  throw makeFailureReport(Failure::outOfMemory, ErrorOperation::none);
}

}  // namespace

TextRecordWriter* TextRecordWriter::openResultFile(const char* name, OpenFileList& openFiles) {
  return ResultFileWriter::open(name, openFiles);
}

// closeFile frees the writer, so the pointer must not be used afterwards, even when this throws.
void TextRecordWriter::closeResultFile(TextRecordWriter* writer) {
  if (writer == nullptr) return;
  if (ResultFileWriter* file = writer->asResultFile()) file->closeFile();
}

void TextRecordWriter::reserveLineRoom(size_t lineBytes, size_t valueCount) {
  try {
    composer_.reserve(lineBytes, valueCount);
  } catch (const std::bad_alloc&) {
    failForWantOfMemory();
  }
}

void TextRecordWriter::beginLine() {
  try {
    composer_.beginFreeForm();
  } catch (const std::bad_alloc&) {
    failForWantOfMemory();
  }
}

void TextRecordWriter::beginLine(const LineLayout& layout) { composer_.beginFormatted(layout); }

void TextRecordWriter::putText(std::string_view text) {
  try {
    composer_.addText(text);
  } catch (const std::bad_alloc&) {
    failForWantOfMemory();
  }
}

// Reached only when the composer's tryAddInteger declines the value in the inline putInteger.
void TextRecordWriter::putIntegerSlowly(int32_t value) {
  try {
    composer_.addInteger(value);
  } catch (const std::bad_alloc&) {
    failForWantOfMemory();
  }
}

void TextRecordWriter::putRealSlowly(float value) {
  try {
    composer_.addReal(value);
  } catch (const std::bad_alloc&) {
    failForWantOfMemory();
  }
}

void TextRecordWriter::setRepeatCount(int32_t count) noexcept { composer_.setRepeatCount(count); }

void TextRecordWriter::endLine() {
  ComposedLines lines;
  try {
    lines = composer_.finish();
  } catch (const std::bad_alloc&) {
    failForWantOfMemory();
  }
  // Stands outside the try block, so that a delivery failure keeps its own report.
  deliverLines(lines);
}

}  // namespace vesculan
