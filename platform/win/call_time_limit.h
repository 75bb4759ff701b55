// Time limits of calls that wait for another program's answer (a hung
// window, a silent DDE server). Under the real and scaled clocks the limit
// passes in clock time. Under a manual or file clock nothing moves the clock
// while the caller waits, so the limit counts as passed at once: the outcome
// (no answer) is the same, and a test never blocks on it.
#pragma once

#include <cstdint>

namespace platform::win {

bool ClockMovesDuringCalls();

// Sleeps `micros` of clock time when the clock moves during calls.
void WaitOutTimeLimit(int64_t micros);

}  // namespace platform::win
