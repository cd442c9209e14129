/*
 * Lists pointers to open files in the order they were added, up to an optional limit; it neither
 * closes nor deletes a file.
 */
#include "vesculan/open_files.hpp"

#include "model/failure_report.hpp"

namespace vesculan {

// A capacity of 0 or less means no limit; a positive one reserves its room at once.
OpenFileList::OpenFileList(int32_t capacity) : capacity_(capacity) {
  if (capacity > 0) files_.reserve(static_cast<size_t>(capacity));
}

void OpenFileList::add(OpenFile* file, const char* fileName) {
  if (capacity_ > 0 && size() >= capacity_) {
    throw makeFailureReport(Failure::openNoFreePlace, ErrorOperation::open, fileName);
  }
  files_.push_back(file);
}

void OpenFileList::remove(OpenFile* file) noexcept {
  for (size_t index = 0; index < files_.size(); ++index) {
    // Only the first match goes, the others keep their order, and an unlisted file changes
    // nothing.
    if (files_[index] != file) continue;
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
}

OpenFile* OpenFileList::takeFirst() noexcept { return takeAt(0); }

OpenFile* OpenFileList::takeAt(int32_t index) noexcept {
  // An empty list ends here too, so takeFirst gives null once nothing is left.
  if (index < 0 || index >= size()) return nullptr;
  OpenFile* file = files_[static_cast<size_t>(index)];
  files_.erase(files_.begin() + index);
  return file;
}

}  // namespace vesculan
