/*
 * Checks how TextSource delivers bytes from files, pipes, typed lines and memory, and how it deals
 * with line ends, failures and the open-file list. Some tests call refill or nextByte directly;
 * others send whole read requests through runRequests, which returns the values and the Error that
 * stopped them. Pipes let a test decide where one read stops and the next begins, and also capture
 * what is written to standard output. The last test follows the open-line mark that a ConsoleLine
 * shares with its source.
 */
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
#include "run/console_line.hpp"
#include "support/program_run.hpp"
#include "vesculan/open_files.hpp"

namespace vesculan {
namespace {

using namespace std::string_literals;
using testing::runRequests;
using Values = std::vector<std::vector<int32_t>>;
constexpr int32_t U = testing::kUnchanged;

// Owns both descriptors of a pipe. It must outlive a source that reads from it, so it is declared
// before the source.
struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
  Pipe() {
    int ends[2];
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(::pipe(ends), 0);
    readEnd = ends[0];
    writeEnd = ends[1];
  }
  ~Pipe() {
    closeWriteEnd();
    ::close(readEnd);
  }
  void write(const std::string& bytes) const {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(::write(writeEnd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeWriteEnd() {
    if (writeEnd >= 0) ::close(writeEnd);
    // Marks the end as closed, so that a second call, such as the one from the destructor, does
    // not close a descriptor number that may since have been reused.
    writeEnd = -1;
  }
  // Waits until the reader has taken every byte written so far.
  void waitUntilDrained() const {
    // FIONREAD gives the number of bytes still unread in the pipe. With 5000 rounds of at least 1
    // ms each, a stuck reader is reported after five seconds or more instead of hanging the test.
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
  // Must be at least as long as the larger block, or a refill would come back short and not show
  // the size limit.
  const std::string bytes(3000, '7');
  for (const auto& [kind, size] : {std::pair{TextSourceKind::file, kFileBlockSize},
                                   std::pair{TextSourceKind::standardInput, kConsoleBlockSize}}) {
    // A new pipe for each kind, since the first source leaves unread bytes behind.
    Pipe pipe;
    pipe.write(bytes);
    TextSource source(pipe.readEnd, kind, "x", false);
    source.refill();
    EXPECT_EQ(source.filled(), size);
    // The index is one past the bytes read, so the block needs room for one byte more than its
    // size.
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
    // The list holds a pointer to the source, so the move has to replace the old address with the
    // new one; the size stays 1 and takeFirst below must return &moved.
    TextSource moved(std::move(opened));
    EXPECT_EQ(openFiles.size(), 1);
    EXPECT_EQ(runRequests(moved, {1}).values, (Values{{5}}));
    // takeFirst removes the entry before the file is closed. The later destruction of both sources
    // must then cope with a source that is closed and no longer listed.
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
  // This line feed is not in the bytes. It completes the unfinished last line, and only the call
  // after it meets the end of the file.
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
  // Reading from a descriptor opened for writing only fails at once, which gives a read error
  // without a damaged file.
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
  // Written by the reader thread alone and looked at only after join, so it needs no lock.
  testing::RequestsOutcome outcome;
  std::thread reader([&] { outcome = runRequests(source, {1}); });
  // Without this wait both pieces could arrive in one read as "12", and the test would pass
  // without a short read ever happening.
  pipe.waitUntilDrained();  // the reader's first block holds the "1" alone
  pipe.write("2\n");
  // Gives the reader an end of input, so that it cannot wait forever for more bytes.
  pipe.closeWriteEnd();
  reader.join();
  EXPECT_FALSE(outcome.failure.has_value());
  EXPECT_EQ(outcome.values, (Values{{12}}));
}

// Without a console to check them, typed lines are taken as they come; a line cut short by
// Ctrl-D still ends with an LF.
TEST(TextSource, TakesTypedLinesUncheckedWithoutAConsole) {
  // 130 zeros before the 7 still read as 7, and a line holding only the Ctrl-Z byte leaves 0. With
  // a console the same Ctrl-Z line makes the request fail, as the last test shows.
  const std::pair<std::string, Values> cases[] = {
      {std::string(130, '0') + "7\n", {{7}}},
      {"\x1a\n", {{0}}},
      {"12\x04", {{12}}},
  };
  for (const auto& [typed, expected] : cases) {
    TextSource source = TextSource::fromTypedLines(typed);
    const testing::RequestsOutcome outcome = runRequests(source, {1});
    EXPECT_FALSE(outcome.failure.has_value()) << outcome.failure->what();
    EXPECT_EQ(outcome.values, expected);
  }
}

// The same bytes from a pipe or a file: no line limit, no Ctrl-Z mark.
TEST(TextSource, ReadsStandardInputFromAPipeLikeAFile) {
  const std::string longLine = std::string(400, ' ') + "7\n";
  // None of these bytes ends the input early: 400 blanks are skipped to reach the 7, and in
  // "5\x1a" the value 5 is kept.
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
  // A reference, so the checks below see what the source does to the mark through the console
  // pointer.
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
    // Descriptor 1 itself is redirected, so the output is caught however it is written.
    // runRequests turns an Error into part of the outcome, so a failed request still reaches the
    // two calls that restore the output.
    const int savedOutput = ::dup(1);
    ASSERT_EQ(::dup2(captured.writeEnd, 1), 1);
    consoleLineLeftOpen = true;
    TextSource source = TextSource::fromTypedLines("4\n", &console);
    const testing::RequestsOutcome outcome = runRequests(source, {1});
    ::dup2(savedOutput, 1);
    ::close(savedOutput);
    // With descriptor 1 restored, this is the last write end. Closing it makes the read below
    // return 0 if nothing was written, instead of blocking.
    captured.closeWriteEnd();
    // Larger than the two bytes expected, so that extra output would show in the count.
    char written[8] = {};
    EXPECT_EQ(::read(captured.readEnd, written, sizeof written), 2);
    EXPECT_EQ(std::string(written), "\r\n");
    EXPECT_EQ(outcome.values, (Values{{4}}));
    EXPECT_FALSE(consoleLineLeftOpen);
  }
}

}  // namespace
}  // namespace vesculan
