// What vesculan transiograms does to a folder that holds more than its outputs: INPUT and the
// user's files stay, only what the run before wrote goes, every place is checked before the
// count, and the staging folder of a killed run is removed by the next run into that place.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.hpp"

namespace vesculan::testing {
namespace {

namespace fs = std::filesystem;

// A small map of three classes in the sample layout: bands two cells wide.
std::string smallMap() {
  std::string text = "16 12\n1 3\n";
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 16; ++column) {
      text += std::to_string((row + column / 2) % 3 + 1);
      text += column + 1 < 16 ? ' ' : '\n';
    }
  }
  return text;
}

const std::string kMap = smallMap();

ProgramResult runVesculan(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(VESCULAN_BINARY, arguments, folder.path(), "");
}

std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool startsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

TEST(VesculanOutputFolder, InputInsideTheOutputFolderIsNeverRemovedNorReplaced) {
  ScratchFolder folder;
  fs::create_directory(folder / "d");
  folder.write("d/lag-map.csv", kMap);
  const ProgramResult first = runVesculan(
      folder, {"transiograms", "d/lag-map.csv", "--format", "sample", "--output", "d"});
  ASSERT_EQ(first.exitStatus, 0) << first.standardError;
  // A second run into the same folder, now with a summary that lists its outputs.
  ASSERT_EQ(runVesculan(folder, {"transiograms", "d/lag-map.csv", "--format", "sample",
                                 "--output", "d", "--width", "2"})
                .exitStatus,
            0);
  EXPECT_EQ(folder.read("d/lag-map.csv"), kMap);

  // An output that would take the place of INPUT is refused before anything changes.
  const ProgramResult refused =
      runVesculan(folder, {"transiograms", "d/lag-map.csv", "--format", "sample", "--output",
                           "d", "--lag-map", "1"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.standardError,
            "vesculan: cannot replace 'd/lag-map.csv': it is INPUT itself; choose another "
            "output folder with --output\n");
  EXPECT_EQ(folder.read("d/lag-map.csv"), kMap);
}

TEST(VesculanOutputFolder, OnlyWhatTheRunBeforeWroteIsRemoved) {
  ScratchFolder folder;
  folder.write("map.txt", kMap);
  // Files of the same names that no run of vesculan wrote.
  const std::map<std::string, std::string> users = {
      {"VesculanOmni_1.txt", "the console program's\n"},
      {"lag-map.csv", "a table of the user's\n"},
      {"lag-map.svg", "<svg/>\n"},
      {"fit.json", "{}\n"}};
  for (const auto& [name, bytes] : users) folder.write(name, bytes);
  ASSERT_EQ(runVesculan(folder, {"transiograms", "map.txt", "--output", "."}).exitStatus, 0);
  for (const auto& [name, bytes] : users) EXPECT_EQ(folder.read(name), bytes) << name;

  // A run with a fit writes fit.json anew; the next run without one removes it, as the summary
  // of the run before lists it, and leaves the user's other files.
  ASSERT_EQ(runVesculan(folder, {"transiograms", "map.txt", "--output", ".", "--fit", "markov",
                                 "--max-lag", "2"})
                .exitStatus,
            0);
  EXPECT_NE(folder.read("fit.json"), users.at("fit.json"));
  ASSERT_EQ(runVesculan(folder, {"transiograms", "map.txt", "--output", "."}).exitStatus, 0);
  EXPECT_FALSE(folder.exists("fit.json"));
  for (const char* name : {"VesculanOmni_1.txt", "lag-map.csv", "lag-map.svg"}) {
    EXPECT_EQ(folder.read(name), users.at(name)) << name;
  }
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"VesculanOmni_1.txt", "lag-map.csv", "lag-map.svg",
                                      "map.txt", "summary.json", "transiograms.csv",
                                      "transiograms.svg"}));
}

TEST(VesculanOutputFolder, EveryPlaceIsCheckedBeforeTheMapIsRead) {
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string folderInThePlace;
    std::string message;
  };
  const Case cases[] = {
      {"fit.json", {"--fit", "markov"}, "out/fit.json",
       "vesculan: cannot replace 'out/fit.json': it is a folder; move it away or choose another "
       "output folder with --output\n"},
      {"lag map", {"--lag-map", "1"}, "out/lag-map.svg",
       "vesculan: cannot replace 'out/lag-map.svg': it is a folder; move it away or choose "
       "another output folder with --output\n"},
      {"result files", {"--legacy-files"}, "out/VesculanOmni_1.txt",
       "vesculan: cannot replace 'out/VesculanOmni_1.txt': it is a folder; move it away or "
       "choose another output folder with --output\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    // A map that cannot be read: the refusal of the place comes first.
    folder.write("map.txt", "not a map\n");
    fs::create_directories(folder / c.folderInThePlace);
    std::vector<std::string> arguments = {"transiograms", "map.txt", "--output", "out"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = runVesculan(folder, arguments);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, c.message);
    EXPECT_EQ(entriesOf(folder / "out"),
              std::vector<std::string>{fs::path(c.folderInThePlace).filename()});
  }
}

TEST(VesculanOutputFolder, MessagesNameThePathsTheUserGave) {
  ScratchFolder folder;
  folder.write("map.txt", kMap);
  folder.write("m.txt", "a file\n");
  const ProgramResult result =
      runVesculan(folder, {"transiograms", "map.txt", "--output", "m.txt/sub"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError,
            "vesculan: cannot create the output folder 'm.txt/sub': its parent 'm.txt' is a "
            "file, not a folder; choose another with --output\n");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"m.txt", "map.txt"}));
}

TEST(VesculanOutputFolder, PlotNeverDrawsOverTheResultsItReadsAndWritesADevice) {
  ScratchFolder folder;
  folder.write("map.txt", kMap);
  ASSERT_EQ(runVesculan(folder, {"transiograms", "map.txt", "--output", "out"}).exitStatus, 0);
  const std::string table = folder.read("out/transiograms.csv");
  const std::string summary = folder.read("out/summary.json");
  fs::create_symlink("out/summary.json", folder / "link.json");
  struct Case {
    std::string output;
    std::string input;
  };
  const Case cases[] = {{"out/transiograms.csv", "out/transiograms.csv"},
                        {"out/../out/summary.json", "out/summary.json"},
                        {"link.json", "out/summary.json"}};
  for (const Case& c : cases) {
    const ProgramResult result = runVesculan(folder, {"plot", "out", "--output", c.output});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "vesculan: cannot write '" + c.output + "': it is " +
                                        c.input +
                                        ", which the figure is drawn from; choose another file "
                                        "with --output\n");
  }
  EXPECT_EQ(folder.read("out/transiograms.csv"), table);
  EXPECT_EQ(folder.read("out/summary.json"), summary);

  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a device node";
  ASSERT_EQ(::mknod((folder / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0)
      << std::strerror(errno);
  const ProgramResult result = runVesculan(folder, {"plot", "out", "--output", "null"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  struct stat status {};
  ASSERT_EQ(::stat((folder / "null").c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// On a file system that runs out of files at each step in turn, every refusal names the
// output folder as given and the output, never a staging place.
TEST(VesculanOutputFolder, AFullFileSystemNamesTheOutputNotTheStagingFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a tmpfs";
  ScratchFolder inputs;
  inputs.write("map.txt", kMap);
  std::set<std::string> refused;
  for (int files = 2; files <= 9; ++files) {
    SCOPED_TRACE(files);
    ScratchFolder mountPoint;
    const std::string options = "size=1m,nr_inodes=" + std::to_string(files);
    ASSERT_EQ(::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, options.c_str()), 0)
        << std::strerror(errno);
    const std::string out = (mountPoint / "out").string();
    const ProgramResult result =
        runVesculan(inputs, {"transiograms", "map.txt", "--output", out, "--legacy-files",
                             "--lag-map", "1"});
    ::umount2(mountPoint.path().c_str(), MNT_DETACH);
    if (result.exitStatus == 0) continue;
    EXPECT_EQ(result.exitStatus, 1);
    const std::string& message = result.standardError;
    EXPECT_EQ(message.find(".vesculan-"), std::string::npos) << message;
    EXPECT_EQ(message.find("//"), std::string::npos) << message;
    if (startsWith(message, "vesculan: cannot write '" + out + "/")) {
      const size_t start = std::string("vesculan: cannot write '" + out + "/").size();
      const std::string name = message.substr(start, message.find('\'', start) - start);
      EXPECT_EQ(name.find('/'), std::string::npos) << message;
      refused.insert(name);
      if (name == "lag-map.csv") {
        EXPECT_NE(message.find("no space is left on the device"), std::string::npos) << message;
      }
    }
  }
  // The outputs the library writes, whose refusals name the file they were written to.
  for (const char* name : {"lag-map.csv", "VesculanOmni_1.txt"}) {
    EXPECT_EQ(refused.count(name), 1u) << "no step refused " << name;
  }
}

// Runs vesculan with the hold before its outputs go in place, and kills it there.
void killBeforePlacing(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  const fs::path fifo = folder / "hold";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::setenv("VESCULAN_HOLD_BEFORE_PLACING", fifo.c_str(), 1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    std::vector<char*> argv = {const_cast<char*>(VESCULAN_BINARY)};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(VESCULAN_BINARY, argv.data());
    ::_exit(127);
  }
  // The run has reached the hold when it opens the FIFO for reading: only then can it be
  // opened for writing without waiting.
  int writer = -1;
  int status = 0;
  bool ended = false;
  while (writer < 0 && !ended) {
    writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) {
      ASSERT_EQ(errno, ENXIO) << std::strerror(errno);
      ended = ::waitpid(child, &status, WNOHANG) == child;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ASSERT_FALSE(ended) << "the run ended before the hold";
  ::kill(child, SIGKILL);
  ::close(writer);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  fs::remove(fifo);
}

std::vector<std::string> stagingFoldersIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const std::string& name : entriesOf(folder)) {
    if (name.find(".vesculan-") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST(VesculanOutputFolder, AKilledRunsStagingFolderIsRemovedByTheNextRunAndNothingElse) {
  ScratchFolder folder;
  folder.write("map.txt", kMap);
  ASSERT_EQ(runVesculan(folder, {"transiograms", "map.txt", "--output", "out"}).exitStatus, 0);
  const std::string table = folder.read("out/transiograms.csv");

  killBeforePlacing(folder, {"transiograms", "map.txt", "--output", "out", "--width", "2"});
  const std::vector<std::string> left = stagingFoldersIn(folder.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(startsWith(left[0], ".out.vesculan-")) << left[0];
  EXPECT_EQ(folder.read("out/transiograms.csv"), table);  // the kill came before the moves

  // A staging folder of a run that still lives (its lock held here), and folders of other
  // names, stay.
  fs::create_directories(folder / ".out.vesculan-living" / "new");
  const int lock = ::open((folder / ".out.vesculan-living").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  fs::create_directories(folder / ".out.vesculan-notes-of-mine" / "new");
  fs::create_directories(folder / ".other.vesculan-abcdef" / "new");

  ASSERT_EQ(runVesculan(folder, {"transiograms", "map.txt", "--output", "out"}).exitStatus, 0);
  ::close(lock);
  EXPECT_EQ(stagingFoldersIn(folder.path()),
            (std::vector<std::string>{".other.vesculan-abcdef", ".out.vesculan-living",
                                      ".out.vesculan-notes-of-mine"}));
  EXPECT_EQ(folder.read("out/transiograms.csv"), table);

  // Inside the output folder alike, when the staging folder was made there.
  fs::create_directories(folder / "out" / ".vesculan-staging-a1b2c3" / "new");
  folder.write("out/.vesculan-staging-a1b2c3/new/transiograms.csv", "staged\n");
  ASSERT_EQ(runVesculan(folder, {"transiograms", "map.txt", "--output", "out"}).exitStatus, 0);
  EXPECT_TRUE(stagingFoldersIn(folder / "out").empty());
}

}  // namespace
}  // namespace vesculan::testing
