// Runs a dialog's handler as one host entry, so that nothing it frees goes
// before the outermost add-in call returns (addin-shared/host_calls.h). A
// dialog that has let go of its hub runs the handler as it is.
#pragma once

#include <functional>

#include "addin-shared/host_calls.h"
#include "addin/hub/service_hub.h"

inline void AsHostCall(ServiceHub* hub, const std::function<void()>& handler) {
  if (hub == nullptr) return handler();
  HostCall call(hub->Calls());
  handler();
}
