#pragma once
// Putting a run's outputs in place together. Every output is written into a staging folder
// beside the output folder (inside it when the folder beside cannot be written or lies on
// another file system); only when all of them are complete are they moved into the output
// folder, each by a rename. Before the count every place the run may write is checked, and
// again before the moves; the files a target holds are first moved aside into the staging
// folder, so that a failure during the moves puts the old ones back: a failed run leaves the
// output folder as it was. Of the files this run does not write, only those the run before
// it wrote (the files its summary.json lists) are moved aside and so removed; any other file
// stays, and the map read (INPUT) is never replaced nor removed.
//
// A run holds a lock (flock) on its staging folder while it lives; the system ends the lock
// with the process however it ends. A later run into the same place removes the staging
// folders whose lock is free: those of runs that were killed. What such a kill inside the
// moves can leave until then: some targets already new, the others old, and the old files
// moved aside so far in the staging folder "previous" beside the output folder (named
// .NAME.vesculan-XXXXXX), from where they can be moved back by hand.
//
// For the tests, VESCULAN_HOLD_BEFORE_PLACING names a FIFO: with all outputs staged, the run
// opens it and reads from it before the moves, so that a test can kill it at that point.

#include <string>
#include <vector>

namespace vesculan::cli {

// Every name a run of vesculan may write into its output folder.
const std::vector<std::string>& outputNames();

// What a run is to write, and what it must leave alone.
struct OutputPlan {
  std::vector<std::string> names;    // every output this run may write (of outputNames())
  std::vector<std::string> earlier;  // the outputs the run before it wrote there
  std::string input;                 // the map read, never replaced nor removed
};

class OutputStaging {
 public:
  // Checks the output folder (a folder or missing; then its parent must be a folder) and
  // that it can be written, checks the places of the plan's outputs, removes the staging
  // folders of killed runs and creates (and locks) this run's. Throws CliFailure.
  OutputStaging(const std::string& folder, OutputPlan plan);
  // Removes the staging folder and what it holds unless the outputs were put in place.
  ~OutputStaging();
  OutputStaging(const OutputStaging&) = delete;
  OutputStaging& operator=(const OutputStaging&) = delete;

  // Where an output of that name is written before it is put in place.
  std::string stagedPath(const std::string& name) const;
  const std::string& stagedFolder() const { return newFolder_; }
  // The output folder as given.
  const std::string& folder() const { return folder_; }
  // An output's place as the reports name it: inside the output folder as given.
  std::string shownPath(const std::string& name) const;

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
  void createStagingFolder(const std::string& prefix);
  void holdForTests() const;

  std::string folder_;    // as given, for the reports
  std::string absolute_;  // the output folder, absolute
  bool folderExisted_ = false;
  std::string staging_;         // the staging folder
  std::string newFolder_;       // staging_/new: the outputs of this run
  std::string previousFolder_;  // staging_/previous: old outputs moved aside
  OutputPlan plan_;
  int lock_ = -1;  // the descriptor holding the staging folder's lock
  std::vector<std::string> written_;
  bool placed_ = false;
};

}  // namespace vesculan::cli
