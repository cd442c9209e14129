/*
 * Combines the range check and the shift to an array index: of 3 classes, 3 becomes 2, while 0 and
 * 4 are refused.
 */
#include "fitting/class_index.hpp"

#include <string>

#include "fitting/fit_refusal.hpp"

namespace vesculan {

int classIndex(int classNumber, int classCount) {
  if (classNumber < 1 || classNumber > classCount)
    refuseFit("class " + std::to_string(classNumber) + " is not among the model's classes 1 to " +
              std::to_string(classCount));
  return classNumber - 1;
}

}  // namespace vesculan
