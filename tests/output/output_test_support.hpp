#pragma once
// Helpers of the output tests: a working folder for the scope, closing what the tests left
// in the open-file list, running a check without root's right to ignore permissions.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vesculan/open_files.hpp"

namespace vesculan::testing {

// Makes folder the working directory for the scope and restores the previous one.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// The open-file list of the output tests, standing in for the console program's.
inline OpenFileList& openFiles() {
  static OpenFileList list;
  return list;
}

// Closes every file in that list, first opened first, as the end of a run does. Returns the
// number closed.
inline int closeEveryOpenFile();

// The lines of bytes split at CR LF; the bytes must end with CR LF.
inline std::vector<std::string> splitLines(const std::string& bytes);

inline constexpr int kCannotDropPrivileges = 125;

// Runs check in a child process and returns its exit status: check's result, 99 when it
// threw.
inline int runInChildProcess(const std::function<int()>& check);

// The same in a child that cannot ignore file permissions (as root: set to the user and
// group nobody); kCannotDropPrivileges when that fails.
inline int runWithoutPrivileges(const std::function<int()>& check);

// Definitions.

inline WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

inline WorkingFolder::~WorkingFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

inline int closeEveryOpenFile() {
  int closed = 0;
  while (OpenFile* file = openFiles().takeFirst()) {
    file->closeFile();
    ++closed;
  }
  return closed;
}

inline std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < bytes.size()) {
    const size_t end = bytes.find("\r\n", begin);
    if (end == std::string::npos) throw std::runtime_error("bytes do not end with CR LF");
    lines.push_back(bytes.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

inline int runInChild(const std::function<int()>& check, bool dropPrivileges) {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (dropPrivileges && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(kCannotDropPrivileges);
      }
    }
    int status = 99;
    try {
      status = check();
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int runInChildProcess(const std::function<int()>& check) { return runInChild(check, false); }

inline int runWithoutPrivileges(const std::function<int()>& check) {
  return runInChild(check, true);
}

}  // namespace vesculan::testing
