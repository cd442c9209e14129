#include "output_staging.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli_failure.hpp"
#include "folder_operations.hpp"
#include "vesculan/files.hpp"

namespace vesculan::cli {
namespace {

std::string reason(int error) { return std::strerror(error); }

std::string parentOf(const std::string& absolute) {
  const size_t slash = absolute.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : absolute.substr(0, slash);
}

std::string lastNameOf(const std::string& absolute) {
  const size_t slash = absolute.find_last_of('/');
  return slash == std::string::npos ? absolute : absolute.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

const std::vector<std::string>& outputNames() {
  static const std::vector<std::string> names = {
      "transiograms.csv",   "transiograms.svg",   "summary.json",
      "lag-map.csv",        "lag-map.svg",        "VesculanOmni_1.txt",
      "VesculanOmni_2.txt", "VesculanOmni_3.txt", "VesculanOmni_4.txt",
      "realizations.tif",   "frequencies.tif",    "most-frequent.tif",
      "realizations.svg"};
  return names;
}

OutputStaging::OutputStaging(const std::string& folder)
    : folder_(folder), absolute_(platform::absolutePath(folder)) {
  int error = 0;
  const platform::PathKind kind = platform::pathKind(absolute_.c_str(), &error);
  const std::string parent = parentOf(absolute_);
  if (error != 0) {
    throw CliFailure("cannot use the output folder '" + folder_ + "': " + reason(error) +
                     "; choose another with --output");
  }
  if (kind != platform::PathKind::missing && kind != platform::PathKind::folder) {
    throw CliFailure("the output folder '" + folder_ +
                     "' is a file, not a folder; choose another with --output");
  }
  folderExisted_ = kind == platform::PathKind::folder;
  if (folderExisted_) {
    if (const int denied = checkFolderWritable(absolute_); denied != 0) {
      throw CliFailure("cannot write into the output folder '" + folder_ + "': " + reason(denied) +
                       "; choose another with --output");
    }
    checkTargets();
  } else {
    if (platform::pathKind(parent.c_str(), &error) != platform::PathKind::folder) {
      throw CliFailure("cannot create the output folder '" + folder_ + "': " +
                       (error != 0 ? reason(error) : std::string("its parent folder is missing")) +
                       "; create it first or choose another with --output");
    }
    if (const int denied = checkFolderWritable(parent); denied != 0) {
      throw CliFailure("cannot create the output folder '" + folder_ + "': " + reason(denied) +
                       "; choose another with --output");
    }
  }

  // Beside the output folder when a rename from there can reach it; inside it otherwise.
  const bool besideUsable =
      checkFolderWritable(parent) == 0 &&
      (!folderExisted_ || platform::onSameFileSystem(parent.c_str(), absolute_.c_str()));
  const std::string prefix = besideUsable
                                 ? joined(parent, "." + lastNameOf(absolute_) + ".vesculan-")
                                 : joined(absolute_, ".vesculan-staging-");
  staging_ = platform::createUniqueFolder(prefix, &error);
  if (staging_.empty()) {
    throw CliFailure("cannot create a staging folder beside '" + folder_ + "': " + reason(error) +
                     "; choose another output folder with --output");
  }
  newFolder_ = staging_ + "/new";
  previousFolder_ = staging_ + "/previous";
  error = platform::createFolder(newFolder_.c_str());
  if (error == 0) error = platform::createFolder(previousFolder_.c_str());
  if (error != 0) {
    platform::removeFolderTree(staging_.c_str());
    throw CliFailure("cannot create a staging folder beside '" + folder_ + "': " + reason(error) +
                     "; choose another output folder with --output");
  }
}

OutputStaging::~OutputStaging() {
  if (!staging_.empty()) platform::removeFolderTree(staging_.c_str());
}

std::string OutputStaging::stagedPath(const std::string& name) const {
  return newFolder_ + "/" + name;
}

std::string OutputStaging::targetPath(const std::string& name) const {
  return joined(absolute_, name);
}

void OutputStaging::checkTargets() const {
  for (const std::string& name : outputNames()) {
    int error = 0;
    const std::string target = targetPath(name);
    const platform::PathKind kind = platform::pathKind(target.c_str(), &error);
    if (error != 0) {
      throw CliFailure("cannot replace '" + joined(folder_, name) + "': " + reason(error) +
                       "; choose another output folder with --output");
    }
    if (kind == platform::PathKind::folder || kind == platform::PathKind::other) {
      throw CliFailure("cannot replace '" + joined(folder_, name) + "': it is " +
                       (kind == platform::PathKind::folder ? "a folder" : "not a regular file") +
                       "; move it away or choose another output folder with --output");
    }
  }
}

void OutputStaging::failWriting(const std::string& name, int error) const {
  throw CliFailure("cannot write '" + joined(folder_, name) + "': " + reason(error) +
                   "; make room or choose another output folder with --output");
}

void OutputStaging::writeOutput(const std::string& name, const std::string& bytes) {
  const int error = writeOutputFile(stagedPath(name), bytes);
  if (error != 0) failWriting(name, error);
  addWrittenOutput(name);
}

void OutputStaging::addWrittenOutput(const std::string& name) {
  if (std::find(written_.begin(), written_.end(), name) == written_.end()) {
    written_.push_back(name);
  }
}

void OutputStaging::putInPlace(const std::vector<std::string>& order) {
  if (!folderExisted_) {
    // The whole set at once: the new folder becomes the output folder.
    int error = 0;
    if (platform::pathKind(absolute_.c_str(), &error) != platform::PathKind::missing) {
      throw CliFailure("the output folder '" + folder_ +
                       "' appeared during the run; run again to replace its outputs");
    }
    error = platform::renamePath(newFolder_.c_str(), absolute_.c_str());
    if (error != 0) {
      throw CliFailure("cannot create the output folder '" + folder_ + "': " + reason(error) +
                       "; choose another with --output");
    }
    placed_ = true;
    return;
  }
  checkTargets();
  std::vector<std::string> movedAside;
  std::vector<std::string> movedIn;
  const auto restore = [&] {
    for (const std::string& name : movedIn) platform::removeFile(targetPath(name).c_str());
    for (const std::string& name : movedAside) {
      platform::renamePath((previousFolder_ + "/" + name).c_str(), targetPath(name).c_str());
    }
  };
  for (const std::string& name : outputNames()) {
    int error = 0;
    if (platform::pathKind(targetPath(name).c_str(), &error) == platform::PathKind::missing) {
      continue;
    }
    error = platform::renamePath(targetPath(name).c_str(), (previousFolder_ + "/" + name).c_str());
    if (error != 0) {
      restore();
      throw CliFailure("cannot replace '" + joined(folder_, name) + "': " + reason(error) +
                       "; the old outputs were left in place");
    }
    movedAside.push_back(name);
  }
  for (const std::string& name : order) {
    const int error = platform::renamePath(stagedPath(name).c_str(), targetPath(name).c_str());
    if (error != 0) {
      restore();
      throw CliFailure("cannot put '" + joined(folder_, name) + "' in place: " + reason(error) +
                       "; the old outputs were left in place");
    }
    movedIn.push_back(name);
  }
  placed_ = true;
}

}  // namespace vesculan::cli
