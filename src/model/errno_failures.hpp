#pragma once
// The one mapping from the system's reasons (errno) to the failures of the catalogue.

#include "model/failure_report.hpp"

namespace vesculan {

// Why an open failed.
Failure openFailureForErrno(int error) noexcept;

// The open failure for the system's reason, with the operation OPEN and the name; want of
// memory is no file operation's failure and carries neither.
Error makeOpenFailure(int error, std::string_view name);

// Why bytes handed to a file (or its cut) were refused: disk full for want of space,
// otherwise write denied.
Failure writeFailureForErrno(int error) noexcept;

}  // namespace vesculan
