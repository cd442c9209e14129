#pragma once
// Putting a run's outputs in place together. Every output is written into a staging folder
// beside the output folder (inside it when the folder beside cannot be written or lies on
// another file system); only when all of them are complete are they moved into the output
// folder, each by a rename. Before the moves every target is checked, and the files a
// target holds are first moved aside into the staging folder, so that a failure during the
// moves puts the old ones back: a failed run leaves the output folder with its old set of
// outputs. Outputs of an earlier run that this run does not write (the lag map, the result
// files) are moved aside as well, so the folder holds one run's set.
//
// What an interruption inside the moves can leave (the process killed, the machine going
// down; Ctrl-C is only looked at before them): some targets already new, the others
// old, and the old files moved aside so far in the staging folder "previous" beside the
// output folder (named .NAME.vesculan-XXXXXX), from where they can be moved back by hand.

#include <string>
#include <vector>

namespace vesculan::cli {

// Every name a run of vesculan may write into its output folder.
const std::vector<std::string>& outputNames();

class OutputStaging {
 public:
  // Checks the output folder (a folder or missing; then its parent must be a folder) and
  // that it can be written, checks the targets, and creates the staging folder. Throws
  // CliFailure.
  explicit OutputStaging(const std::string& folder);
  // Removes the staging folder and what it holds unless the outputs were put in place.
  ~OutputStaging();
  OutputStaging(const OutputStaging&) = delete;
  OutputStaging& operator=(const OutputStaging&) = delete;

  // Where an output of that name is written before it is put in place.
  std::string stagedPath(const std::string& name) const;
  const std::string& stagedFolder() const { return newFolder_; }
  // The output folder as given.
  const std::string& folder() const { return folder_; }

  // Writes a complete output; throws CliFailure naming the target.
  void writeOutput(const std::string& name, const std::string& bytes);
  // An output written elsewhere into stagedFolder().
  void addWrittenOutput(const std::string& name);
  // Reports a failure to write an output.
  [[noreturn]] void failWriting(const std::string& name, int error) const;

  // Moves the written outputs into the output folder. Throws CliFailure, with the old
  // outputs back in place.
  void putInPlace(const std::vector<std::string>& order);
  const std::vector<std::string>& written() const { return written_; }

 private:
  void checkTargets(const std::vector<std::string>& names) const;
  std::string targetPath(const std::string& name) const;

  std::string folder_;    // as given, for the reports
  std::string absolute_;  // the output folder, absolute
  bool folderExisted_ = false;
  std::string staging_;         // the staging folder
  std::string newFolder_;       // staging_/new: the outputs of this run
  std::string previousFolder_;  // staging_/previous: old outputs moved aside
  std::vector<std::string> written_;
  bool placed_ = false;
};

}  // namespace vesculan::cli
