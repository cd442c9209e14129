/*
 * Mounts a tmpfs over its own scratch folder, and keeps a reason in place of throwing when that is
 * impossible.
 */
#include "support/small_file_system.hpp"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vesculan::testing {

SmallFileSystem::SmallFileSystem(const char* options) {
  if (::geteuid() != 0) {
    reason_ = "mounting a small tmpfs needs root";
    return;
  }
  mounted_ = ::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options) == 0;
  if (!mounted_) reason_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
}

SmallFileSystem::~SmallFileSystem() {
  // MNT_DETACH works even while files are open. This body runs before folder_ is destroyed, so the
  // folder is unmounted before it is removed.
  if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
}

bool SmallFileSystem::remountReadOnly() const {
  return ::mount(nullptr, folder_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace vesculan::testing
