#include "model/open_file_list.hpp"

#include "model/failure_report.hpp"

namespace vesculan {

void OpenFileList::add(OpenFile* file, const char* fileName) {
  if (count_ >= kMaxOpenFiles) {
    throw makeFailureReport(Failure::openNoFreePlace, ErrorOperation::open, fileName);
  }
  files_[count_++] = file;
}

void OpenFileList::remove(OpenFile* file) noexcept {
  for (int32_t index = 0; index < count_; ++index) {
    if (files_[index] != file) continue;
    for (int32_t later = index + 1; later < count_; ++later) files_[later - 1] = files_[later];
    --count_;
    files_[count_] = nullptr;
    return;
  }
}

OpenFile* OpenFileList::takeFirst() noexcept { return takeAt(0); }

OpenFile* OpenFileList::takeAt(int32_t index) noexcept {
  if (index < 0 || index >= count_) return nullptr;
  OpenFile* file = files_[index];
  remove(file);
  return file;
}

}  // namespace vesculan
