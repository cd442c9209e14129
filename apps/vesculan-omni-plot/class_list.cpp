/*
 * Lets the library parse the list, with kResultFileMaxClasses as the highest class, and turns its
 * Error into a UsageError that names the option.
 */
#include "class_list.hpp"

#include <string>

#include "usage_error.hpp"
#include "vesculan/error.hpp"
#include "vesculan/figure.hpp"
#include "vesculan/result_files.hpp"

namespace vesculan::plot {

std::vector<int32_t> parseClassList(std::string_view text) {
  try {
    return vesculan::parseClassList(text, kResultFileMaxClasses);
  } catch (const Error& error) {
    throw UsageError("--classes: " + error.detail());
  }
}

}  // namespace vesculan::plot
