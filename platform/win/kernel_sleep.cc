/*
 * Sleeps on the platform clock, scaling milliseconds to microseconds.
 */
#include "platform/win/clock.h"
#include "platform/win/win32_kernel.h"

void Sleep(DWORD milliseconds) {
  platform::win::clock::SleepMicros(static_cast<int64_t>(milliseconds) * 1000);
}
