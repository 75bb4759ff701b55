// How every call from the mail program enters the e-mail capture add-in:
// a host call is opened, so that nothing the handler frees goes before the
// outermost call returns, and nothing the handler raises reaches the
// program. Every step inside is guarded and logs its own failure, so what
// still escapes (memory exhausted) is dropped here.
#pragma once

#include <utility>

#include "addin-shared/host_calls.h"

template <typename Handler>
void EnterFromHost(HostCalls& calls, Handler&& handler) noexcept {
  HostCall call(calls);
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
  }
}
