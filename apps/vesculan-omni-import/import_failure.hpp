#pragma once
// The one kind of failure the import tool reports: a message for a single line on standard
// error. Every piece throws it; the entry point prints it and exits with status 1.

#include <stdexcept>
#include <string>

namespace vesculan::import {

class ImportFailure : public std::runtime_error {
 public:
  explicit ImportFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vesculan::import
