#include "input/text_source.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "input/reader_test_support.hpp"
#include "model/failure_report.hpp"
#include "model/open_file_list.hpp"
#include "run/console_line.hpp"
#include "support/program_run.hpp"

namespace vesculan {
namespace {

using namespace std::string_literals;
using testing::runRequests;
using Values = std::vector<std::vector<int32_t>>;
constexpr int32_t U = testing::kUnchanged;

struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    readEnd = ends[0];
    writeEnd = ends[1];
  }
  ~Pipe() {
    closeWriteEnd();
    ::close(readEnd);
  }
  void write(const std::string& bytes) const {
    ASSERT_EQ(::write(writeEnd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeWriteEnd() {
    if (writeEnd >= 0) ::close(writeEnd);
    writeEnd = -1;
  }
  // Waits until the reader has taken every byte written so far.
  void waitUntilDrained() const {
    for (int attempt = 0; attempt < 5000; ++attempt) {
      int pending = 0;
      ASSERT_EQ(::ioctl(readEnd, FIONREAD, &pending), 0);
      if (pending == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the reader did not take the bytes";
  }
};

TEST(TextSource, ReadsOneBlockPerReadOfItsKindsSize) {
  const std::string bytes(3000, '7');
  for (const auto& [kind, size] : {std::pair{TextSourceKind::file, kFileBlockSize},
                                   std::pair{TextSourceKind::standardInput, kConsoleBlockSize}}) {
    Pipe pipe;
    pipe.write(bytes);
    TextSource source(pipe.readEnd, kind, "x", false);
    source.refill();
    EXPECT_EQ(source.filled(), size);
    EXPECT_EQ(source.blockData()[source.filled()], '\n') << "the stop mark behind the block";
  }
}

// The sample file stays in the open-file list until it is closed, also when it is moved
// and when the end-of-run closing takes it from the list.
TEST(TextSource, KeepsAnOpenedFileInTheOpenFileList) {
  testing::ScratchFolder folder;
  folder.write("sampledata.txt", "5\n");
  const std::string path = (folder / "sampledata.txt").string();
  OpenFileList openFiles;
  {
    TextSource opened = TextSource::openFile(path.c_str(), &openFiles);
    EXPECT_EQ(openFiles.size(), 1);
    TextSource moved(std::move(opened));
    EXPECT_EQ(openFiles.size(), 1);
    EXPECT_EQ(runRequests(moved, {1}).values, (Values{{5}}));
    OpenFile* first = openFiles.takeFirst();
    EXPECT_EQ(first, &moved);
    first->closeFile();
    EXPECT_EQ(openFiles.size(), 0);
  }
  {
    TextSource opened = TextSource::openFile(path.c_str(), &openFiles);
    opened.close();
    EXPECT_EQ(openFiles.size(), 0);
  }
  EXPECT_EQ(openFiles.size(), 0);
}

TEST(TextSource, SuppliesTheFinalLineFeedOnce) {
  TextSource source = TextSource::fromBytes("12", "sampledata.txt");
  EXPECT_EQ(source.nextByte(), '1');
  EXPECT_EQ(source.nextByte(), '2');
  EXPECT_EQ(source.nextByte(), '\n');
  try {
    source.nextByte();
    FAIL() << "no end-of-file failure";
  } catch (const Error& report) {
    EXPECT_EQ(report.code(), ErrorCode::endOfFile);
    EXPECT_EQ(report.operation(), ErrorOperation::read);
    EXPECT_EQ(report.fileName(), "sampledata.txt");
  }
}

TEST(TextSource, ReportsAFailedReadAsTheReadFailure) {
  const int writeOnly = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(writeOnly, 0);
  TextSource source(writeOnly, TextSourceKind::file, "sampledata.txt", false);
  const testing::RequestsOutcome outcome = runRequests(source, {1});
  ::close(writeOnly);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->code(), ErrorCode::readFailed);
  EXPECT_EQ(outcome.failure->fileName(), "sampledata.txt");
}

// A writer that sends a number in two pieces must not have it split in two.
TEST(TextSource, TakesAShortReadFromAPipeAsNoLineEnd) {
  Pipe pipe;
  TextSource source(pipe.readEnd, TextSourceKind::standardInput, kConsoleName, false);
  pipe.write("1");
  testing::RequestsOutcome outcome;
  std::thread reader([&] { outcome = runRequests(source, {1}); });
  pipe.waitUntilDrained();  // the reader's first block holds the "1" alone
  pipe.write("2\n");
  pipe.closeWriteEnd();
  reader.join();
  EXPECT_FALSE(outcome.failure.has_value());
  EXPECT_EQ(outcome.values, (Values{{12}}));
}

struct TypedCase {
  const char* label;
  std::string typed;  // bytes as the terminal delivers them; byte 4 is Ctrl-D
  std::vector<int> requests;
  Values expected;
  std::optional<Failure> failure = std::nullopt;
};

TEST(TextSource, AppliesTheConsoleRulesToTypedLines) {
  const std::string digits130 = std::string(129, '0') + "7";
  const TypedCase cases[] = {
      {"one typed line", "12\n", {1}, {{12}}},
      {"empty and blank lines passed over", "\n   \n\t\n7\n", {1}, {{7}}},
      {"second value on the line discarded", "5 6\n9\n", {1, 1}, {{5}, {9}}},
      {"only a comma", ",\n", {1}, {{U}}},
      {"only a slash", "/\n", {1}, {{U}}},
      {"130 characters", digits130 + "\n", {1}, {{7}}},
      {"130 characters and CR LF fill the block", digits130 + "\r\n", {1}, {{7}}},
      {"131 characters", std::string(130, '0') + "7\n", {1}, {}, Failure::consoleLineTooLong},
      {"131 characters, blanks after the value", std::string("7").append(130, ' ').append("\n"),
       {1},
       {},
       Failure::consoleLineTooLong},
      {"a much longer line", std::string(400, ' ') + "7\n", {1}, {},
       Failure::consoleLineTooLong},
      {"Ctrl-D at the start of a line", "\x04", {1}, {}, Failure::endOfFile},
      {"Ctrl-D after empty lines", "\n\n\x04", {1}, {}, Failure::endOfFile},
      {"Ctrl-D ends a line", "12\x04", {1}, {{12}}},
      {"Ctrl-D between two values", "1\x04" "2\n", {2}, {{1, 2}}},
      {"Ctrl-Z line", "\x1a\n", {1}, {}, Failure::endOfFile},
      {"Ctrl-Z line with CR LF", "\x1a\r\n", {1}, {}, Failure::endOfFile},
      {"line ending in Ctrl-Z", "5\x1a\n", {1}, {}, Failure::endOfFile},
      {"Ctrl-Z first on a longer line", "\x1a" "5\n", {1}, {{0}}},
      {"typed data run out", "1\n", {2}, {}, Failure::endOfFile},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.label);
    TextSource source = TextSource::fromTypedLines(c.typed);
    const testing::RequestsOutcome outcome = runRequests(source, c.requests);
    EXPECT_EQ(outcome.values, c.expected);
    if (c.failure) {
      ASSERT_TRUE(outcome.failure.has_value());
      EXPECT_EQ(outcome.failure->code(), failureCode(*c.failure));
      EXPECT_EQ(outcome.failure->operation(), ErrorOperation::read);
      EXPECT_EQ(outcome.failure->fileName(), "CON");
    } else {
      EXPECT_FALSE(outcome.failure.has_value()) << outcome.failure->what();
    }
  }
}

// The same bytes from a pipe or a file: no line limit, no Ctrl-Z mark.
TEST(TextSource, ReadsStandardInputFromAPipeLikeAFile) {
  const std::string longLine = std::string(400, ' ') + "7\n";
  const std::pair<std::string, Values> cases[] = {
      {longLine, {{7}}},
      {"\x1a\n", {{0}}},
      {"5\x1a\n", {{5}}},
  };
  for (const auto& [bytes, expected] : cases) {
    TextSource source = TextSource::fromBytes(bytes, kConsoleName, TextSourceKind::standardInput);
    const testing::RequestsOutcome outcome = runRequests(source, {1});
    EXPECT_FALSE(outcome.failure.has_value());
    EXPECT_EQ(outcome.values, expected);
  }
}

TEST(TextSource, ClearsTheOpenConsoleLineOnlyAtTheEndOfAConsoleRequest) {
  ConsoleLine console;
  bool& consoleLineLeftOpen = console.consoleLineLeftOpen;
  {
    consoleLineLeftOpen = true;
    TextSource source = TextSource::fromTypedLines("\x1a\n", &console);
    EXPECT_TRUE(runRequests(source, {1}).failure.has_value());
    EXPECT_TRUE(consoleLineLeftOpen) << "a failed request leaves the mark";
  }
  {
    consoleLineLeftOpen = true;
    TextSource source = TextSource::fromBytes("4\n", kConsoleName, TextSourceKind::standardInput);
    EXPECT_FALSE(runRequests(source, {1}).failure.has_value());
    EXPECT_TRUE(consoleLineLeftOpen) << "standard input that is not a terminal";
  }
  {
    // The open line is ended on standard output before the typed line is read.
    Pipe captured;
    const int savedOutput = ::dup(1);
    ASSERT_EQ(::dup2(captured.writeEnd, 1), 1);
    consoleLineLeftOpen = true;
    TextSource source = TextSource::fromTypedLines("4\n", &console);
    const testing::RequestsOutcome outcome = runRequests(source, {1});
    ::dup2(savedOutput, 1);
    ::close(savedOutput);
    captured.closeWriteEnd();
    char written[8] = {};
    EXPECT_EQ(::read(captured.readEnd, written, sizeof written), 2);
    EXPECT_EQ(std::string(written), "\r\n");
    EXPECT_EQ(outcome.values, (Values{{4}}));
    EXPECT_FALSE(consoleLineLeftOpen);
  }
}

}  // namespace
}  // namespace vesculan
