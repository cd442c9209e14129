/*
 * Runs a program as a child process in a chosen folder and gathers its output, its error text and
 * how it ended. runProgram does the work, and the shell and console helpers only choose the binary
 * and arguments. Each run has its own ScratchFolder of stream files, apart from the folder under
 * test, so entries() on the tested folder does not show them. The files are read back only after
 * waitpid has returned, and the streams folder goes when runProgram returns.
 */
#include "support/program_run.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

namespace vesculan::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string and
  // holds the real path afterwards.
  std::string pattern = (fs::temp_directory_path() / "vesculan-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // A test may have taken permissions from the folder, and without them the owner could not list
  // or unlink its entries. Errors go into a code because a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ScratchFolder::read(const std::string& name) const {
  // EXPECT_TRUE records the failure but does not stop the test, so a missing file still yields an
  // empty string here.
  EXPECT_TRUE(exists(name)) << name << " is missing";
  return readFileBytes(path_ / name);
}

bool ScratchFolder::exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling symbolic link counts as an existing entry.
  return fs::exists(fs::symlink_status(path_ / name, ignored));
}

std::vector<std::string> ScratchFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no fixed order, so sorting is what lets a test compare the
  // list directly.
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramResult runProgram(const std::string& binary, const std::vector<std::string>& arguments,
                         const fs::path& folder, const std::string& standardInput,
                         const RunOptions& options) {
  ScratchFolder streams;
  streams.write("stdin", standardInput);
  // The unprivileged user may not be able to reach the build folder (a checkout in a folder
  // only its owner may enter): that user runs a copy in a folder open to it.
  std::string program = binary;
  if (options.asUnprivilegedUser && ::geteuid() == 0) {
    // mkdtemp creates the folder with mode 0700. Mode 0755 lets the other user reach the copy, yet
    // not create files beside it.
    fs::permissions(streams.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    const fs::path copy = streams / fs::path(binary).filename();
    fs::copy_file(binary, copy);
    program = copy.string();
  }
  const fs::path inPath = streams / "stdin";
  // Output goes to files rather than pipes, so a program that writes a lot cannot block on a full
  // pipe while the parent sits in waitpid.
  const fs::path outPath = streams / "stdout";
  const fs::path errPath = streams / "stderr";

  std::vector<std::string> argvStorage;
  argvStorage.push_back(program);
  argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
  // These pointers refer to the strings in argvStorage, which must not grow or change from here
  // on. execv needs the closing null pointer.
  std::vector<char*> argv;
  for (std::string& argument : argvStorage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The files are opened before privileges are dropped, since the unprivileged user could not
    // create them in this folder.
    int in = ::open(inPath.c_str(), O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stdio buffers inherited from the test process. A test sees
    // these codes as an ordinary exitStatus: 126 for failed setup, 125 for failed privilege
    // dropping, 127 for a failed execv.
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    if (options.asUnprivilegedUser && ::geteuid() == 0) {
      // The user id goes last: once it is given up, the process may no longer change its groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
    }
    // This comes before execv, so a relative program path would be looked up from folder and not
    // from the test's own directory.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  ProgramResult result;
  result.standardOutput = readFileBytes(outPath);
  result.standardError = readFileBytes(errPath);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ProgramResult runShellScript(const std::string& script, const fs::path& folder,
                             const std::string& standardInput) {
  ::setenv("VESCULAN_OMNI", VESCULAN_OMNI_BINARY, 1);
  // The variable is set in the test process itself, so bash inherits it and it stays set for later
  // runs.
  return runProgram("/bin/bash", {"-c", script}, folder, standardInput);
}

ProgramResult runVesculanOmni(const fs::path& folder, const std::string& standardInput,
                              const std::vector<std::string>& arguments) {
  return runProgram(VESCULAN_OMNI_BINARY, arguments, folder, standardInput);
}

}  // namespace vesculan::testing
