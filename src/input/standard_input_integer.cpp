/*
 * Reads one integer from standard input as a single read request; a null value, such as a lone
 * comma, returns initial.
 */
#include "input/free_form_reader.hpp"
#include "input/text_source.hpp"
#include "vesculan/typed_input.hpp"

namespace vesculan {

int32_t readStandardInputInteger(TypedRequestConsole* console, int32_t initial) {
  TextSource typed = TextSource::standardInput(console);
  FreeFormReader reader(typed);
  int32_t value = initial;
  reader.beginRead();
  reader.readInteger(value);
  reader.endRead();
  return value;
}

}  // namespace vesculan
