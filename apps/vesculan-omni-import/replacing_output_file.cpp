/*
 * Gathers output in a string and passes it to the library's file in blocks, turning each non-zero
 * error number into an ImportFailure that names the path. The order of calls matters: the
 * constructor creates the file, write fills the buffer, finishWriting empties it and closes the
 * file, and only then may replaceTarget put it in place.
 */
#include "replacing_output_file.hpp"

#include <cstring>

#include "import_failure.hpp"

namespace vesculan::import {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

ReplacingOutputFile::ReplacingOutputFile(std::filesystem::path target)
    : target_(std::move(target)) {
  if (isExistingFolder(target_)) {
    throw ImportFailure("cannot write " + quoted(target_) + ": it is a folder");
  }
  if (const int error = file_.create(target_); error != 0) {
    std::error_code ignored;
    // If the target exists the message names it, otherwise it names the folder, with "." for a
    // bare file name. The error_code overload keeps this check from throwing in place of the first
    // error.
    if (std::filesystem::exists(target_, ignored)) fail("write", error);
    const std::filesystem::path folder = target_.parent_path();
    throw ImportFailure("cannot create a file in folder " +
                        quoted(folder.empty() ? std::filesystem::path(".") : folder) + ": " +
                        std::strerror(error));
  }
  buffer_.reserve(kBufferSize);
}

void ReplacingOutputFile::fail(const std::string& what, int error) const {
  throw ImportFailure("cannot " + what + " " + quoted(target_) + ": " + std::strerror(error));
}

void ReplacingOutputFile::write(std::string_view bytes) {
  // Flushing first keeps the buffer within kBufferSize, except for a single piece that is larger,
  // which the second test writes out at once.
  if (buffer_.size() + bytes.size() > kBufferSize) flush();
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) flush();
}

void ReplacingOutputFile::flush() {
  if (const int error = file_.write(buffer_); error != 0) fail("write", error);
  buffer_.clear();
}

void ReplacingOutputFile::finishWriting() {
  flush();
  if (const int error = file_.finishWriting(); error != 0) fail("write", error);
}

void ReplacingOutputFile::replaceTarget() {
  if (const int error = file_.replaceTarget(); error != 0) fail("replace", error);
}

}  // namespace vesculan::import
