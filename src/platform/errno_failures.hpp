#pragma once
// The one mapping from the system's reasons (errno) to the failures of the catalogue.

#include "model/failure_report.hpp"

namespace vesculan::platform {

// Why an open failed.
Failure openFailureForErrno(int error) noexcept;

// Why bytes handed to a file (or its cut) were refused: disk full for want of space,
// otherwise write denied.
Failure writeFailureForErrno(int error) noexcept;

}  // namespace vesculan::platform
