#pragma once
// Running a built program in a scratch folder and collecting everything it did.

#include <filesystem>
#include <string>
#include <vector>

namespace vesculan::testing {

// A fresh empty folder, removed with its contents at the end of the scope.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;  // fails the test when missing
  bool exists(const std::string& name) const;
  // Names of the entries in the folder, sorted.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

struct ProgramResult {
  std::string standardOutput;
  std::string standardError;
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
};

struct RunOptions {
  // Run as the unprivileged user "nobody" (uid and gid 65534) when the tests run as root, so
  // that file permissions hold. The folder must then be open to that user.
  bool asUnprivilegedUser = false;
};

// Runs binary with arguments in folder, standard input fed from the given bytes (a file,
// not a terminal), standard output and error collected.
ProgramResult runProgram(const std::string& binary, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder, const std::string& standardInput,
                         const RunOptions& options = {});

// Runs a bash script in folder, with $VESCULAN_OMNI naming the console program.
ProgramResult runShellScript(const std::string& script, const std::filesystem::path& folder,
                             const std::string& standardInput);

// The console program with the given typed input.
ProgramResult runVesculanOmni(const std::filesystem::path& folder,
                              const std::string& standardInput,
                              const std::vector<std::string>& arguments = {});

std::string readFileBytes(const std::filesystem::path& path);

}  // namespace vesculan::testing
