#pragma once
// The console's writer: each line goes to standard output at once, without its line-spacing
// first character, and with its CR LF left pending (consoleLineLeftOpen). Write failures
// change nothing.

#include "output/text_record_writer.hpp"

namespace vesculan {

class ConsoleWriter final : public TextRecordWriter {
 public:
  ConsoleWriter();  // throws the out-of-memory FailureReport
  ~ConsoleWriter() override = default;

 private:
  void deliverLines(const ComposedLines& lines) override;
};

}  // namespace vesculan
