// The platform clock: every clock read, sleep and timer of the product goes
// through here, never through time() or sleep() directly.
//
// Modes:
//   real    - the system's wall clock (default).
//   scaled  - starts at a given moment and runs `factor` times faster than
//             real time (demos: 60x plays an hour in a minute).
//   manual  - stands still until a test moves it (Advance/Set).
//   file    - manual time shared between processes: the current time in
//             microseconds is read from a file that another process (the
//             scenario player, a test) rewrites.
//
// Timers, sleeps and waits count elapsed time, as Windows' do, not the time
// of day: setting the clock back (end of summer time, the user's own
// change) neither stalls them nor makes them due early. Elapsed time never
// goes back. It is the system's monotonic clock in real mode, that times the
// factor in scaled mode, and in manual and file mode a counter the clock
// keeps: every forward move of the time advances it by as much, a move back
// leaves it where it is. So without a set-back it equals the time.
//
// A process picks its mode from the environment variable TALLYVANE_CLOCK on
// first use, so programs started by tests and demos inherit it:
//   TALLYVANE_CLOCK=real
//   TALLYVANE_CLOCK=scaled:<factor above 0>[:<start, seconds since the epoch>]
//   TALLYVANE_CLOCK=manual:<start, seconds since the epoch>
//   TALLYVANE_CLOCK=file:<path>
// Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

namespace platform::win::clock {

enum class Mode { kReal, kScaled, kManual, kFile };

// Microseconds since the Unix epoch, in clock time.
int64_t NowMicros();

// Whole seconds since the epoch; the drop-in for time().
time_t Time(time_t* out = nullptr);

// Microseconds since the epoch on the system's own wall clock, whatever the
// mode. Takes no lock and allocates nothing, so a signal handler may call it.
int64_t SystemNowMicros();

// Microseconds of elapsed time (see above); only differences mean anything,
// except in manual and file mode, where the shared counter lets processes
// compare their readings.
int64_t ElapsedMicros();

// Blocks the calling thread for `micros` of elapsed time (at most a short
// real wait per step in manual and file mode, so a moved clock is noticed).
void SleepMicros(int64_t micros);

// Waits on `cv` (with `lock` held) until `ready()` is true or elapsed time
// reaches `deadline_elapsed_micros`. Returns ready(). Manual and file time
// are polled, since no notification reaches `cv` when another party moves
// the clock.
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
               int64_t deadline_elapsed_micros, const std::function<bool()>& ready);

Mode CurrentMode();

// Whether TALLYVANE_CLOCK, when set, is one of the forms above and, for
// file:, names a clock file that is there (unless `clock_file_may_be_missing`:
// for the program that writes it, which replaces what it finds) and is a
// regular file. False with the reason in *why, naming the variable, its
// value and the forms accepted. A value that is no clock leaves the real
// clock, so every program checks this at start.
bool CheckClockSetting(bool clock_file_may_be_missing, std::string* why);

// CheckClockSetting for a program's start: on a bad setting, tells it on
// standard error after the program's name and returns true.
bool RefuseBadClockSetting(const char* program, bool clock_file_may_be_missing = false);

// Mode switches, for tests and the programs' start-up; they replace whatever
// TALLYVANE_CLOCK said.
void UseReal();
void UseScaled(double factor, int64_t start_micros);
void UseManual(int64_t start_micros);
void UseFile(const std::string& path);

// Manual mode only: move the clock forward, or set it (back is allowed;
// elapsed time then stands still). In file mode both rewrite the shared
// file (atomically) with the time and the elapsed time; Set returns false,
// with errno saying why, when the file could not be written.
void Advance(int64_t micros);
bool Set(int64_t micros);

// The shared clock file in file mode; empty in every other mode.
std::string FilePath();

// Writes `micros` into a shared clock file atomically (write + rename), as
// the start of a clock: its elapsed time is the same number. False, with
// errno saying why and no temporary left, when it could not.
bool WriteClockFile(const std::string& path, int64_t micros);

}  // namespace platform::win::clock
