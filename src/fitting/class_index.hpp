#pragma once
// The check of a class number handed to a fitted model's accessors.

namespace vesculan {

// Refuses a class outside 1..classCount; returns it counted from 0.
int classIndex(int classNumber, int classCount);

}  // namespace vesculan
