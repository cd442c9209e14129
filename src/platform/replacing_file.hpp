#pragma once
// A file that replaces its target only when it is complete: the bytes go to a new temporary
// file in the target's folder, are forced to the disk, and the temporary file is renamed over
// the target. A temporary file that is abandoned, or whose object goes away before the
// rename, is removed, so a failure leaves the target as it was and no trace beside it.
//
// Every function returns 0 or the system's reason (an errno value) and never throws; what a
// failure means to a program is for the program to say.

#include <cstddef>
#include <string>
#include <string_view>

namespace vesculan::platform {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // abandons the temporary file unless it replaced the target
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file beside targetPath, with the mode any new file gets under the
  // umask. Call once.
  int create(const std::string& targetPath);

  // Appends all bytes (retrying short writes).
  int write(std::string_view bytes);

  // Forces the bytes to the disk and closes the temporary file.
  int finishWriting();

  // Renames the finished temporary file onto the target; on failure it is removed.
  int replaceTarget();

  // Closes and removes the temporary file; the target stays as it was.
  void abandon() noexcept;

  const std::string& targetPath() const { return targetPath_; }
  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  std::string targetPath_;
  std::string temporaryPath_;  // empty when there is none (any more)
  int descriptor_ = -1;
};

// Whether path names an existing folder (following symbolic links).
bool isExistingFolder(const std::string& path) noexcept;

// Whether files can be created in folder ("" is the working directory): creates a temporary
// file there and removes it again. Returns 0 or the system's reason.
int checkFolderWritable(const std::string& folder);

}  // namespace vesculan::platform
