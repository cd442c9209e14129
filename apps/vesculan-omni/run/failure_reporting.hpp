#pragma once
// Writing a failure report and ending the run after it.

#include "vesculan/error.hpp"

namespace vesculan {

// Writes the report to standard error in one write. During the run it then closes the open
// files; during the end-of-run closing it only writes the report. Either way it returns the
// exit status 1 for the caller to end with.
int reportFailure(const Error& report) noexcept;

// The failure of code outside any file operation (want of memory, a refused width), with
// its fixed message.
Error runFailure(ErrorCode code, ErrorOperation operation = ErrorOperation::none);

}  // namespace vesculan
