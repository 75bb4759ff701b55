// granularize: folds a day's slot file (and e-mail record file) into the
// day's granules. See common/granularize.h for the command line.
#include "common/granularize.h"
#include "granularize/console.h"
#include "platform/host/process_write_faults.h"
#include "platform/win/clock.h"

int main(int argc, char* argv[]) {
  if (platform::win::clock::RefuseBadClockSetting("granularize")) return 1;
  if (!platform::host::UseWriteFaultsOfEnvironment("granularize")) return 1;
  installInterruptHandler();
  return granularize_main(argc, argv);
}
