/*
 * Installs granularize's SIGINT handler, and gives the crash-completion hook, which does nothing
 * but return 1.
 */
#include "granularize/console.h"

#include <csignal>

#include "common/settings.h"

TV_VERSION_RECORD(console_cc)

void onTerminateSignal(int) {
  std::signal(SIGINT, SIG_DFL);
  terminationPending = true;
}

void installInterruptHandler() { std::signal(SIGINT, onTerminateSignal); }

int winExceptionCompletion() { return 1; }
