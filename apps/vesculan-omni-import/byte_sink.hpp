#pragma once
// Where a writer's bytes go: a file being written, or a string in a test.

#include <string>
#include <string_view>

namespace vesculan::import {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

class StringSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace vesculan::import
