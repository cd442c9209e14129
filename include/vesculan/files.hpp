#pragma once
// Reading and writing whole files the way the library's programs do.
//
//   vesculan::OutputFile file;
//   int error = file.create("figure.svg");
//   if (error == 0) error = file.write(document);
//   if (error == 0) error = file.finishWriting();
//   if (error == 0) error = file.replaceTarget();
//
// An output that is a regular file (or missing) replaces its target only when it is
// complete: the bytes go to a new temporary file in the target's folder, which takes the
// target's mode and owner, are forced to the disk, and the temporary file is renamed over the
// target. A temporary file that is abandoned, or whose object goes away before the rename, is
// removed, so a failure leaves the target as it was and no trace beside it. A file the process
// may not open for writing is refused (EACCES), as opening it would be. A file with more than
// one hard link, in a folder where no new file can be created, or whose owner and group the
// process cannot give a new file, is written in place (it keeps its identity: the other
// names see the new bytes; a failure leaves it partly written). A symbolic link is
// followed: the file it names is replaced, the link stays. A device or a FIFO is written
// directly; a folder is refused (EISDIR). A write the system refuses or takes only in part is
// a failure.
//
// Every function returns 0 or the system's reason (an errno value) and never throws but for
// want of memory; what a failure means to a program is for the program to say.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vesculan {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // abandons the temporary file unless it replaced the target
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the output for target: a temporary file beside it (beside the file a symbolic link
  // names), or the target itself (a device, a FIFO, a file written in place). Call once.
  int create(const std::filesystem::path& target);

  // Appends all bytes.
  int write(std::string_view bytes);

  // Forces the bytes to the disk and closes the file.
  int finishWriting();

  // Renames the finished temporary file onto the target; on failure (a folder there: EISDIR)
  // it is removed. Nothing to do for a target written directly.
  int replaceTarget();

  // Closes and removes the temporary file; the target stays as it was.
  void abandon() noexcept;

  // The target as given, and the file the bytes go to (empty when there is none, any more).
  const std::string& targetPath() const { return targetPath_; }
  const std::string& temporaryPath() const { return temporaryPath_; }
  // The target is written directly (a device, a FIFO, a file written in place).
  bool writesDirectly() const noexcept { return direct_; }

 private:
  std::string targetPath_;
  std::string temporaryPath_;
  std::string replacedPath_;  // the file the rename replaces: the target, its links followed
  int descriptor_ = -1;
  bool direct_ = false;
  bool inPlace_ = false;       // a regular file written directly
  bool emptyOnWrite_ = false;  // that file still holds its old bytes
};

// Writes bytes as the whole output file path, all steps of an OutputFile.
int writeOutputFile(const std::filesystem::path& path, std::string_view bytes);

// Whether two paths name one existing file (one device and inode: also through symbolic
// links, hard links and "..").
bool isSameFile(const std::filesystem::path& first, const std::filesystem::path& second) noexcept;

// Whether path names an existing folder (following symbolic links).
bool isExistingFolder(const std::filesystem::path& path) noexcept;

// Whether files can be created in folder ("" is the working directory): creates a temporary
// file there and removes it again.
int checkFolderWritable(const std::filesystem::path& folder);

// Writes all bytes to an open file descriptor, retrying short writes and interruptions (a
// write that takes nothing is EIO). Async-signal-safe.
int writeAllBytes(int descriptor, std::string_view bytes) noexcept;

enum class WholeFileOutcome { read, cannotOpen, cannotRead, isFolder, notRegularFile, tooLarge };

struct WholeFileContent {
  std::string bytes;
  WholeFileOutcome outcome = WholeFileOutcome::read;
  int error = 0;            // the system's reason for cannotOpen and cannotRead, else 0
  uint64_t statedSize = 0;  // the size the file had when opened
};

// The bytes of the regular file at path, when it holds at most maxBytes (also when it grows
// while it is read).
WholeFileContent readWholeFile(const std::filesystem::path& path, size_t maxBytes);

}  // namespace vesculan
