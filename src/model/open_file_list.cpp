#include "model/open_file_list.hpp"

#include "model/failure_report.hpp"

namespace vesculan {

void OpenFileList::add(OpenFile* file, const char* fileName) {
  if (count_ >= kMaxOpenFiles) {
    throw makeFailureReport(Failure::openNoFreePlace, FailureOperation::open, fileName);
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

OpenFile* OpenFileList::takeFirst() noexcept {
  if (count_ == 0) return nullptr;
  OpenFile* first = files_[0];
  remove(first);
  return first;
}

OpenFileList& openFiles() noexcept {
  static OpenFileList list;
  return list;
}

}  // namespace vesculan
