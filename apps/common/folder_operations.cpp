/*
 * Wraps POSIX calls on files and folders and hands errno back where a failure is reported. A
 * staging folder is created under a unique name, locked through a descriptor and later deleted as
 * a tree; listing entries and trying locks without waiting lets a caller find leftovers. Nothing
 * is remembered between calls: the lock lives in the descriptor, which the caller must give to
 * unlockFolder.
 */
#include "folder_operations.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vesculan::platform {

PathKind pathKind(const char* path, int* error) noexcept {
  struct stat status {};
  *error = 0;
  if (::stat(path, &status) != 0) {
    // Only ENOENT is plain absence. ENOTDIR, met when a part of the way is a file, reaches the
    // caller, which words its own message for it.
    if (errno != ENOENT) *error = errno;
    return PathKind::missing;
  }
  if (S_ISREG(status.st_mode)) return PathKind::regularFile;
  if (S_ISDIR(status.st_mode)) return PathKind::folder;
  return PathKind::other;
}

int createFolder(const char* path) noexcept { return ::mkdir(path, 0777) == 0 ? 0 : errno; }

std::string createUniqueFolder(const std::string& prefix, int* error) {
  std::string name = prefix + "XXXXXX";
  // mkdtemp overwrites the six X in place, so the same string then holds the real name.
  if (::mkdtemp(name.data()) == nullptr) {
    *error = errno;
    return {};
  }
  // mkdtemp makes it private; the outputs inside take the umask's permissions like any
  // folder the user creates.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(name.c_str(), 0777 & ~mask);
  *error = 0;
  return name;
}

int renamePath(const char* from, const char* to) noexcept {
  return ::rename(from, to) == 0 ? 0 : errno;
}

int lockFolder(const char* folder, bool wait, int* error) noexcept {
  const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    *error = errno;
    return -1;
  }
  int result = 0;
  // A signal can break off a waiting flock with EINTR; that is no refusal of the lock, so the call
  // is repeated.
  do {
    result = ::flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    *error = errno;
    ::close(descriptor);
    return -1;
  }
  *error = 0;
  return descriptor;
}

void unlockFolder(int descriptor) noexcept {
  if (descriptor >= 0) ::close(descriptor);
}

std::vector<std::string> folderEntryNames(const char* folder) {
  std::vector<std::string> names;
  DIR* stream = ::opendir(folder);
  if (stream == nullptr) return names;
  while (const dirent* entry = ::readdir(stream)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  return names;
}

int removeFile(const char* path) noexcept { return ::unlink(path) == 0 ? 0 : errno; }

int removeFolderTree(const char* path) noexcept {
  DIR* folder = ::opendir(path);
  if (folder == nullptr) return errno;
  int firstError = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const std::string inner = std::string(path) + "/" + entry->d_name;
    struct stat status {};
    int error = 0;
    // lstat looks at a link itself: a link to a folder is unlinked like a file, and the tree it
    // points to is not entered.
    if (::lstat(inner.c_str(), &status) != 0) {
      error = errno;
    } else if (S_ISDIR(status.st_mode)) {
      error = removeFolderTree(inner.c_str());
    } else if (::unlink(inner.c_str()) != 0) {
      error = errno;
    }
    // A failure does not end the loop, so whatever can go still goes. The first reason is kept,
    // because the rmdir below would otherwise report only that the folder is not empty.
    if (firstError == 0) firstError = error;
  }
  ::closedir(folder);
  if (::rmdir(path) != 0 && firstError == 0) firstError = errno;
  return firstError;
}

std::string absolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  absolute = absolute.lexically_normal();
  // A trailing slash outlives the normalising: "/a/out/" has an empty last name, and parent_path
  // turns it into "/a/out". The root has no relative path and stays "/".
  if (absolute.has_relative_path() && !absolute.has_filename()) absolute = absolute.parent_path();
  return absolute.string();
}

bool onSameFileSystem(const char* first, const char* second) noexcept {
  struct stat firstStatus {};
  struct stat secondStatus {};
  return ::stat(first, &firstStatus) == 0 && ::stat(second, &secondStatus) == 0 &&
         firstStatus.st_dev == secondStatus.st_dev;
}

int readFileStart(const char* path, size_t maxBytes, std::string& bytes) {
  const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  bytes.clear();
  char block[65536];
  int error = 0;
  // One read may give less than asked, so this goes on until maxBytes, the end of the file or an
  // error. For 100000 bytes, full reads take 65536 and then 34464.
  while (bytes.size() < maxBytes) {
    const size_t wanted = std::min(sizeof block, maxBytes - bytes.size());
    const ssize_t got = ::read(descriptor, block, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) break;
    bytes.append(block, static_cast<size_t>(got));
  }
  ::close(descriptor);
  return error;
}

}  // namespace vesculan::platform
