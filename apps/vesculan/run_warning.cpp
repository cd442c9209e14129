#include "run_warning.hpp"

#include <unistd.h>

#include "vesculan/files.hpp"

namespace vesculan::cli {

void warn(const std::string& message) {
  // A warning that cannot be shown does not stop the run.
  (void)writeAllBytes(STDERR_FILENO, "vesculan: warning: " + message + "\n");
}

}  // namespace vesculan::cli
