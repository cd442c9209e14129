/*
 * Checks a class list against the result files and writes it compactly. Ranges form only where
 * neighbours in the given order rise by one, so 3, 2, 1 stays three numbers.
 */
#include "figure/class_list.hpp"

#include "figure/plot_error.hpp"

namespace vesculan::plot {

void checkClassesPresent(const std::vector<int32_t>& classes, int32_t classCount) {
  for (const int32_t k : classes) {
    if (k > classCount) {
      throw PlotError("--classes: class " + std::to_string(k) +
                      " is not in the result files, which hold classes 1 to " +
                      std::to_string(classCount));
    }
  }
}

std::string describeClasses(const std::vector<int32_t>& classes) {
  std::string text;
  for (size_t i = 0; i < classes.size();) {
    size_t end = i;
    while (end + 1 < classes.size() && classes[end + 1] == classes[end] + 1) ++end;
    if (!text.empty()) text += ", ";
    // For 9, 10 the run ends at i + 1, so 9 is written alone and 10 follows in the next pass.
    if (end >= i + 2) {
      text += std::to_string(classes[i]) + "-" + std::to_string(classes[end]);
      i = end + 1;
    } else {
      text += std::to_string(classes[i]);
      ++i;
    }
  }
  return text;
}

}  // namespace vesculan::plot
