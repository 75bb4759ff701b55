// granularize: folds a day's slot file (and e-mail record file) into the
// day's granules. See common/granularize.h for the command line.
#include "common/granularize.h"
#include "granularize/console.h"

int main(int argc, char* argv[]) {
  installInterruptHandler();
  return granularize_main(argc, argv);
}
