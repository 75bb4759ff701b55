/*
 * Decides from the clock mode whether a call's time limit is slept out or counts as passed at
 * once.
 */
#include "platform/win/call_time_limit.h"

#include "platform/win/clock.h"

namespace platform::win {

bool ClockMovesDuringCalls() {
  auto mode = clock::CurrentMode();
  return mode == clock::Mode::kReal || mode == clock::Mode::kScaled;
}

void WaitOutTimeLimit(int64_t micros) {
  if (ClockMovesDuringCalls()) clock::SleepMicros(micros);
}

}  // namespace platform::win
