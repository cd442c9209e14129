#pragma once
// A small tmpfs mounted on a scratch folder for the length of a test, for real faults: a full
// disk, a read-only file system. Mounting needs root (as in CI); a test that cannot have one
// skips with the reason:
//
//   SmallFileSystem disk("size=64k");
//   if (!disk.mounted()) GTEST_SKIP() << disk.reason();

#include <string>

#include "support/program_run.hpp"

namespace vesculan::testing {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(const char* options);  // mount options, such as "size=64k"
  ~SmallFileSystem();  // unmounts
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  // Why there is none: not root, or the system's reason.
  const std::string& reason() const { return reason_; }
  const ScratchFolder& folder() const { return folder_; }
  // Remounts it read-only; false (errno set) when that fails.
  bool remountReadOnly() const;

 private:
  ScratchFolder folder_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace vesculan::testing
