#pragma once
// Running a built program on a real pseudo-terminal: its standard input and standard output
// are the terminal (so it sees an interactive console), its standard error goes to a pipe
// (or to the terminal as well, when asked).
// The test types bytes into the terminal and reads what the program showed on it.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesculan::testing {

// The terminal starts with the system's defaults for a new terminal: canonical mode (a
// read returns at most one typed line), ICRNL (the CR that Enter sends arrives as LF),
// ISIG (Ctrl-C, Ctrl-Z signal), IEXTEN (Ctrl-V takes the next byte literally: type
// "\x16\x1a" for a Ctrl-Z byte), VEOF Ctrl-D. Two defaults are changed unless asked for, so
// that the output read back is exactly what the program wrote:
struct TerminalSettings {
  bool echo = false;              // ECHO: the terminal shows the typed bytes
  bool outputProcessing = false;  // OPOST, ONLCR: the terminal turns a written LF into CR LF
  // Standard error on the terminal too (then PtyResult::standardError stays empty).
  bool standardErrorOnTerminal = false;
};

struct PtyResult {
  std::string terminalOutput;  // everything the terminal showed
  std::string standardError;
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
  bool timedOut = false;  // the program was killed after the time allowed
};

class PtySession {
 public:
  PtySession(const std::string& binary, const std::vector<std::string>& arguments,
             const std::filesystem::path& folder, TerminalSettings settings = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types bytes at the terminal.
  void send(std::string_view bytes);
  // Collects output until the terminal output holds text; false when the time runs out or
  // the program ends first.
  bool waitForOutput(std::string_view text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits for the program to end, collecting all it writes; kills it after the timeout.
  PtyResult finish(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  const std::string& terminalOutput() const { return output_; }

 private:
  // Reads whatever is ready within waitMilliseconds.
  void collect(int waitMilliseconds);
  void drainAfterExit();
  void reap(bool block);

  pid_t child_ = -1;
  int terminal_ = -1;       // the terminal's master side
  int errorPipe_ = -1;      // read end of the program's standard error
  bool terminalOpen_ = false;
  bool errorOpen_ = false;
  bool reaped_ = false;
  int status_ = 0;
  std::string output_;
  std::string error_;
};

}  // namespace vesculan::testing
