// The console program: reads "sampledata.txt", asks for a tolerance width and writes the
// transiogram tables.

#include "process_setup.hpp"
#include "run/information_request.hpp"
#include "run/numeric_environment.hpp"
#include "run/run_sequence.hpp"

int main(int argumentCount, char** arguments) {
  vesculan::platform::reopenClosedStandardDescriptors();
  vesculan::platform::ignoreBrokenPipe();
  if (vesculan::answerInformationRequest(argumentCount, arguments)) return 0;
  vesculan::setUpNumericEnvironment();
  return vesculan::runConsoleSession();
}
