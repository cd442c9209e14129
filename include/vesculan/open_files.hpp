#pragma once
// The files a caller's reading and writing leaves open, in the order they were opened, for
// the caller to close: at the end of its work in that order, or from an arithmetic-fault
// signal handler. readSampleFile (grid.hpp) and writeResultFiles (result_files.hpp) enter
// their files in a list given to them; a list of limited capacity refuses one file more.
//
//   vesculan::OpenFileList openFiles;
//   vesculan::writeResultFiles(result, openFiles);   // files 1 to 3 stay open
//   while (vesculan::OpenFile* file = openFiles.takeFirst()) file->closeFile();

#include <cstdint>
#include <vector>

namespace vesculan {

class OpenFile {
 public:
  // Hands held bytes to the system and closes; throws Error when the system refuses the
  // bytes (the file is closed all the same).
  virtual void closeFile() = 0;
  // The same from a signal handler: async-signal-safe, never throws, failures ignored.
  virtual void closeFileAfterFault() noexcept = 0;

 protected:
  ~OpenFile() = default;
};

class OpenFileList {
 public:
  // capacity: how many files may be open at once (its room taken now); 0 for no limit.
  explicit OpenFileList(int32_t capacity = 0);

  // Throws the no-free-place open failure for fileName when capacity files are open.
  void add(OpenFile* file, const char* fileName);
  void remove(OpenFile* file) noexcept;
  int32_t size() const noexcept { return static_cast<int32_t>(files_.size()); }
  int32_t capacity() const noexcept { return capacity_; }
  // Removes and returns the file opened first, or nullptr when none is open.
  OpenFile* takeFirst() noexcept;
  // Removes and returns the file at place index (0 = opened first), or nullptr.
  OpenFile* takeAt(int32_t index) noexcept;

 private:
  // Removing never frees the room, so a handler that only removes allocates nothing.
  std::vector<OpenFile*> files_;
  int32_t capacity_;
};

}  // namespace vesculan
