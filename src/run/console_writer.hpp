#pragma once
// The console program's writer of standard output: each line goes out at once, without its
// line-spacing first character, and with its CR LF left pending (the console's
// consoleLineLeftOpen). Write failures change nothing.

#include "run/console_line.hpp"
#include "output/text_record_writer.hpp"

namespace vesculan {

class ConsoleWriter final : public TextRecordWriter {
 public:
  explicit ConsoleWriter(ConsoleLine& console);  // throws the out-of-memory Error
  ~ConsoleWriter() override = default;

 private:
  void deliverLines(const ComposedLines& lines) override;

  ConsoleLine& console_;
};

}  // namespace vesculan
