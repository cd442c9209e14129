#pragma once
// An output file written under a temporary name in the folder of its target and renamed
// onto the target only when complete, so the target is either left as it was or replaced
// by the whole new file. A temporary file that is never renamed is removed. The file work
// is the library's output file; this adds the buffer and the tool's messages.

#include <filesystem>
#include <string>

#include "byte_sink.hpp"
#include "vesculan/files.hpp"

namespace vesculan::import {

class ReplacingOutputFile : public ByteSink {
 public:
  // Creates the temporary file. Throws ImportFailure.
  explicit ReplacingOutputFile(std::filesystem::path target);
  ReplacingOutputFile(const ReplacingOutputFile&) = delete;
  ReplacingOutputFile& operator=(const ReplacingOutputFile&) = delete;

  void write(std::string_view bytes) override;  // buffered; throws ImportFailure
  // Writes what is buffered, forces it to the disk and closes the file. Throws ImportFailure.
  void finishWriting();
  // Renames the finished file onto the target. Throws ImportFailure.
  void replaceTarget();

  const std::filesystem::path& target() const { return target_; }

 private:
  void flush();
  [[noreturn]] void fail(const std::string& what, int error) const;

  std::filesystem::path target_;
  OutputFile file_;
  std::string buffer_;
};

}  // namespace vesculan::import
