#pragma once
// The ends of a run: the normal end with its closing line, and the closing of every file
// still open, shared with the failure path.

namespace vesculan {

// The normal end: the pending console line end, "Stop - Program terminated.", the closing
// of the open files. Returns the exit status: 0, or 1 when closing a file failed.
int finishRun() noexcept;

// Closes every open file in the order opened (each failure reported, the others still
// closed), then ends a console line left open. Runs once. Returns chosenStatus, or 1 when
// closing a file failed: a truncated result file is never reported as success.
int closeOpenFiles(int chosenStatus) noexcept;

}  // namespace vesculan
