/*
 * Stages a run's outputs in a private locked folder and moves them to their final place by
 * renames. The constructor checks the target, clears leftovers of dead runs and creates "new" and
 * "previous" inside the staging folder. Outputs are written to "new", then putInPlace either
 * renames that whole folder or swaps files one by one, with "previous" holding the old ones for a
 * rollback. The destructor deletes the staging folder and then gives up the lock. Paths for the
 * work are absolute, while messages use the folder as the user typed it.
 */
#include "output_staging.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli_failure.hpp"
#include "folder_operations.hpp"
#include "vesculan/files.hpp"

namespace vesculan::cli {
namespace {

constexpr size_t kUniqueSuffixLength = 6;  // what createUniqueFolder appends
constexpr const char* kInnerStagingPrefix = ".vesculan-staging-";

std::string reason(int error) { return std::strerror(error); }

std::string parentOf(const std::string& absolute) {
  // "/a/out" gives "/a", "/out" gives "/", and a bare "out" gives ".".
  const size_t slash = absolute.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : absolute.substr(0, slash);
}

std::string lastNameOf(const std::string& absolute) {
  const size_t slash = absolute.find_last_of('/');
  return slash == std::string::npos ? absolute : absolute.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& name) {
  // The root already ends in a slash, so it is joined without a second one: "/" and "out" give
  // "/out".
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder as the user gave it, for the reports: "out" or "out/" names "out/NAME" alike.
std::string shownInside(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Removes the staging folders named prefix + six characters in folder whose lock is free:
// those of runs that ended without removing them. A staging folder is locked before its
// "new" folder is made, so one without it is still being set up and stays.
void removeAbandonedStaging(const std::string& folder, const std::string& prefix) {
  for (const std::string& name : platform::folderEntryNames(folder.c_str())) {
    // The exact length keeps out longer names that merely share the prefix. For the output folder
    // "out" the prefix ".out.vesculan-" has 14 characters, so only names of 20 are considered.
    if (name.size() != prefix.size() + kUniqueSuffixLength || name.rfind(prefix, 0) != 0) {
      continue;
    }
    const std::string path = joined(folder, name);
    int error = 0;
    const int lock = platform::lockFolder(path.c_str(), false, &error);
    // No lock means a live run holds it, or the entry is not a folder that can be opened, such as
    // a file or a symbolic link. Either way it is left alone.
    if (lock < 0) continue;
    if (platform::pathKind((path + "/new").c_str(), &error) == platform::PathKind::folder) {
      platform::removeFolderTree(path.c_str());
    }
    platform::unlockFolder(lock);
  }
}

}  // namespace

const std::vector<std::string>& outputNames() {
  static const std::vector<std::string> names = {
      "transiograms.csv",   "transiograms.svg",   "summary.json",       "fit.json",
      "lag-map.csv",        "lag-map.svg",        "VesculanOmni_1.txt", "VesculanOmni_2.txt",
      "VesculanOmni_3.txt", "VesculanOmni_4.txt", "realizations.tif",   "frequencies.tif",
      "most-frequent.tif",  "realizations.svg",   "realizations.gslib", "frequencies.gslib",
      "most-frequent.gslib"};
  return names;
}

bool isOutputName(const std::string& name) {
  if (contains(outputNames(), name)) return true;
  // The figure of one direction: transiograms-LABEL.svg, LABEL "omni", "vertical",
  // "horizontal", an azimuth or AZIMUTH_DIP.
  const std::string prefix = "transiograms-", suffix = ".svg";
  // Prefix and suffix take 13 + 4 = 17 characters, so a name must have at least 18: an empty label
  // is refused here, before all_of could accept it. "transiograms-45_10.svg" has 22 and leaves the
  // label "45_10".
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  const std::string label =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Apart from the three words, only the characters of a written number and the underscore pass:
  // "45_10" does, "north" does not.
  return label == "omni" || label == "vertical" || label == "horizontal" ||
         std::all_of(label.begin(), label.end(), [](char c) {
           return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == '+' ||
                  c == '_';
         });
}

OutputStaging::OutputStaging(const std::string& folder, OutputPlan plan)
    : folder_(folder), absolute_(platform::absolutePath(folder)), plan_(std::move(plan)) {
  int error = 0;
  const platform::PathKind kind = platform::pathKind(absolute_.c_str(), &error);
  const std::string parent = parentOf(absolute_);
  // ENOTDIR has two cases, told apart by looking at the parent. If "/a/f" is a file, "/a/f/out"
  // finds the parent itself to be a file; "/a/f/x/out" cannot reach its parent at all, which comes
  // back as missing.
  if (error == ENOTDIR) {
    int parentError = 0;
    const platform::PathKind parentKind = platform::pathKind(parent.c_str(), &parentError);
    std::string shownParent = folder_;
    while (shownParent.size() > 1 && shownParent.back() == '/') shownParent.pop_back();
    // The parent is cut from the text the user gave, not from the absolute path: "a/f/out/" loses
    // its last slash above and then shows "a/f".
    const size_t slash = shownParent.find_last_of('/');
    shownParent = slash == std::string::npos ? std::string(".") : shownParent.substr(0, slash);
    throw CliFailure("cannot create the output folder '" + folder_ + "': " +
                     (parentKind == platform::PathKind::missing
                          ? std::string("a folder on its way is a file")
                          : "its parent '" + shownParent + "' is a file, not a folder") +
                     "; choose another with --output");
  }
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
    checkTargets(plan_.names);
  } else {
    // This also refreshes error: a nonzero value says why the parent could not be examined, and
    // zero leads to the wording for a missing parent.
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

  // Appended piece by piece: g++ 12 warns of an overlap that cannot be in "." + name.
  std::string besidePrefix = ".";
  besidePrefix += lastNameOf(absolute_);
  besidePrefix += ".vesculan-";
  // Both places are cleared, since an earlier run may have staged in either, depending on the
  // permissions and file systems it found. This comes before the new staging folder exists, so the
  // run cannot meet its own.
  removeAbandonedStaging(parent, besidePrefix);
  if (folderExisted_) removeAbandonedStaging(absolute_, kInnerStagingPrefix);

  // Beside the output folder when a rename from there can reach it; inside it otherwise.
  const bool besideUsable =
      checkFolderWritable(parent) == 0 &&
      (!folderExisted_ || platform::onSameFileSystem(parent.c_str(), absolute_.c_str()));
  // A folder that is still to be created is staged beside its future place, because putInPlace
  // renames "new" to become that folder. Staging inside is left for an existing folder.
  createStagingFolder(besideUsable ? joined(parent, besidePrefix)
                                   : joined(absolute_, kInnerStagingPrefix));
}

void OutputStaging::createStagingFolder(const std::string& prefix) {
  const auto fail = [&](int error) {
    return CliFailure("cannot create a staging folder for '" + folder_ + "': " + reason(error) +
                      "; choose another output folder with --output");
  };
  int error = 0;
  staging_ = platform::createUniqueFolder(prefix, &error);
  if (staging_.empty()) throw fail(error);
  // The lock is waited for because another run's clean-up may hold it for a moment while it looks
  // for "new". Finding none, that run lets go and this one continues.
  lock_ = platform::lockFolder(staging_.c_str(), true, &error);
  newFolder_ = staging_ + "/new";
  previousFolder_ = staging_ + "/previous";
  if (lock_ >= 0) {
    error = platform::createFolder(newFolder_.c_str());
    if (error == 0) error = platform::createFolder(previousFolder_.c_str());
  }
  if (lock_ < 0 || error != 0) {
    platform::removeFolderTree(staging_.c_str());
    staging_.clear();
    throw fail(error);
  }
}

OutputStaging::~OutputStaging() {
  // The tree goes while the lock is still held, so another run cannot start clearing it at the
  // same time. This happens after a success too: the old outputs set aside in "previous" are
  // deleted here, which completes their replacement.
  if (!staging_.empty()) platform::removeFolderTree(staging_.c_str());
  platform::unlockFolder(lock_);
}

std::string OutputStaging::stagedPath(const std::string& name) const {
  return newFolder_ + "/" + name;
}

std::string OutputStaging::shownPath(const std::string& name) const {
  return shownInside(folder_, name);
}

std::string OutputStaging::targetPath(const std::string& name) const {
  return joined(absolute_, name);
}

// A missing target or a regular file passes. The constructor asks this for every planned name of
// an existing folder, so that a hopeless run ends early; putInPlace asks again for the names it
// moves, as the folder may have changed meanwhile.
void OutputStaging::checkTargets(const std::vector<std::string>& names) const {
  for (const std::string& name : names) {
    int error = 0;
    const std::string target = targetPath(name);
    const std::string shown = shownInside(folder_, name);
    const platform::PathKind kind = platform::pathKind(target.c_str(), &error);
    if (error != 0) {
      throw CliFailure("cannot replace '" + shown + "': " + reason(error) +
                       "; choose another output folder with --output");
    }
    if (kind == platform::PathKind::folder || kind == platform::PathKind::other) {
      throw CliFailure("cannot replace '" + shown + "': it is " +
                       (kind == platform::PathKind::folder ? "a folder" : "not a regular file") +
                       "; move it away or choose another output folder with --output");
    }
    // An empty input means there is no file to protect, and the comparison is skipped.
    if (!plan_.input.empty() && isSameFile(target, plan_.input)) {
      throw CliFailure("cannot replace '" + shown +
                       "': it is INPUT itself; choose another output folder with --output");
    }
  }
}

void OutputStaging::failWriting(const std::string& name, int error) const {
  throw CliFailure("cannot write '" + shownInside(folder_, name) + "': " + reason(error) +
                   "; make room or choose another output folder with --output");
}

void OutputStaging::writeOutput(const std::string& name, const std::string& bytes) {
  const int error = writeOutputFile(stagedPath(name), bytes);
  // A failed write throws before the name is recorded, so written() lists only outputs that were
  // finished.
  if (error != 0) failWriting(name, error);
  addWrittenOutput(name);
}

void OutputStaging::addWrittenOutput(const std::string& name) {
  // Writing a name again keeps its first position and adds no second entry. A name given twice to
  // putInPlace would fail at its second rename, because the staged file has already left.
  if (!contains(written_, name)) written_.push_back(name);
}

void OutputStaging::holdForTests() const {
  const char* fifo = std::getenv("VESCULAN_HOLD_BEFORE_PLACING");
  if (fifo == nullptr || *fifo == '\0') return;
  // Opening a FIFO for reading blocks until something opens it for writing; the read then waits
  // for one byte or for the writer to close. When the path cannot be opened the run simply goes
  // on.
  const int descriptor = ::open(fifo, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  char byte = 0;
  while (::read(descriptor, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(descriptor);
}

void OutputStaging::putInPlace(const std::vector<std::string>& order) {
  holdForTests();
  if (!folderExisted_) {
    // The whole set at once: the new folder becomes the output folder.
    int error = 0;
    // The check is needed because rename would silently replace an empty folder that someone
    // created during the run.
    if (platform::pathKind(absolute_.c_str(), &error) != platform::PathKind::missing) {
      throw CliFailure("the output folder '" + folder_ +
                       "' appeared during the run; run again to replace its outputs");
    }
    // One rename moves everything in "new", so there is no half-placed state to roll back, and
    // order plays no part here.
    error = platform::renamePath(newFolder_.c_str(), absolute_.c_str());
    if (error != 0) {
      throw CliFailure("cannot create the output folder '" + folder_ + "': " + reason(error) +
                       "; choose another with --output");
    }
    placed_ = true;
    return;
  }
  checkTargets(order);
  // What goes aside: the targets this run writes anew, and what the run before wrote that
  // this one does not (a regular file, not INPUT).
  std::vector<std::string> aside;
  // The fixed names, and those named after a run's directions, this run's or the one before.
  std::vector<std::string> candidates = outputNames();
  const auto addCandidates = [&](const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // The earlier list comes from outside this class, so its names count only if they have the
      // form of an output. Any other name in it never becomes a candidate and its file stays.
      if (isOutputName(name) && !contains(candidates, name)) candidates.push_back(name);
    }
  };
  addCandidates(order);
  addCandidates(plan_.earlier);
  for (const std::string& name : candidates) {
    int error = 0;
    const std::string target = targetPath(name);
    const platform::PathKind kind = platform::pathKind(target.c_str(), &error);
    if (kind == platform::PathKind::missing) continue;
    // Say order is summary.json and fit.json, and earlier is summary.json and lag-map.csv. An
    // existing summary.json goes aside as a target, lag-map.csv as a leftover of the run before,
    // and a realizations.tif in neither list stays. A fit.json not yet there was skipped above.
    if (contains(order, name) ||
        (contains(plan_.earlier, name) && kind == platform::PathKind::regularFile &&
         !(!plan_.input.empty() && isSameFile(target, plan_.input)))) {
      aside.push_back(name);
    }
  }
  std::vector<std::string> movedAside;
  std::vector<std::string> movedIn;
  // New files are deleted first, because one that replaced nothing has no old file to overwrite
  // it; then the old ones are renamed back from "previous".
  const auto restore = [&] {
    for (const std::string& name : movedIn) platform::removeFile(targetPath(name).c_str());
    for (const std::string& name : movedAside) {
      platform::renamePath((previousFolder_ + "/" + name).c_str(), targetPath(name).c_str());
    }
  };
  // All old files leave before a new one enters, so during the moves every replaced output is
  // still whole in "previous".
  for (const std::string& name : aside) {
    const int error =
        platform::renamePath(targetPath(name).c_str(), (previousFolder_ + "/" + name).c_str());
    if (error != 0) {
      restore();
      throw CliFailure("cannot replace '" + shownInside(folder_, name) + "': " + reason(error) +
                       "; the old outputs were left in place");
    }
    // Recorded only once the rename has succeeded, so restore brings back just the files that
    // really moved.
    movedAside.push_back(name);
  }
  // Outputs appear in the caller's order. If the third rename fails, the two new files already in
  // are removed and everything set aside returns.
  for (const std::string& name : order) {
    const int error = platform::renamePath(stagedPath(name).c_str(), targetPath(name).c_str());
    if (error != 0) {
      restore();
      throw CliFailure("cannot put '" + shownInside(folder_, name) +
                       "' in place: " + reason(error) + "; the old outputs were left in place");
    }
    movedIn.push_back(name);
  }
  placed_ = true;
}

}  // namespace vesculan::cli
