/*
 * Each function treats a failed call as no answer: the window check returns false on any
 * exception, and a failed read gets one more guarded try.
 */
#include "addin-shared/open_windows.h"

#include "platform/outlook/application.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/inspectors.h"

bool KnownToShowNoWindow(platform::outlook::Application& application) {
  try {
    return application.Explorers()->Count() == 0 && application.Inspectors()->Count() == 0;
  } catch (...) {
    return false;
  }
}

bool ReadAgainOnFailure(GuardedSteps& steps, FunctionRef<void()> read) { return steps.Run(read) || steps.Run(read); }
