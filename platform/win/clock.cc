/*
 * Provides the process clock in four modes: real time, real time scaled by a factor from a chosen
 * start, a manual clock moved only by Set and Advance, and a file clock read from a shared file at
 * every look. The mode comes from an environment variable on first use, unless a Use* call chose
 * one earlier. All state sits in one static State guarded by its mutex. NowMicros gives wall time
 * and ElapsedMicros a monotonic reading; SleepMicros and WaitUntil measure against ElapsedMicros,
 * so waits follow whichever clock is active.
 */
#include "platform/win/clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/win/descriptor_io.h"
#include "platform/win/writable_file.h"

namespace platform::win::clock {
namespace {

// How long one real wait lasts at most while the clock is moved by others.
constexpr auto kPollStep = std::chrono::milliseconds(1);

int64_t RealNowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct State {
  std::mutex mu;
  bool configured = false;
  Mode mode = Mode::kReal;
  double factor = 1.0;
  int64_t scaled_start = 0;  // clock time at real_origin
  int64_t real_origin = 0;
  int64_t steady_origin = 0;  // the monotonic clock at real_origin
  int64_t manual_now = 0;
  int64_t manual_elapsed = 0;
  std::string file;
};

State& state() {
  static State s;
  return s;
}

// A clock file holds the time and, after it, the elapsed time; a file with
// the time alone (a clock just started) has elapsed as much.
struct FileReading {
  int64_t now = 0;
  int64_t elapsed = 0;
};

// Returns nothing when the file cannot be read or does not begin with a number; a file holding
// only 500 reads as now 500 and elapsed 500.
std::optional<FileReading> ReadClockFile(const std::string& path) {
  std::ifstream in(path);
  long long now = 0;
  if (!(in >> now)) return std::nullopt;
  long long elapsed = 0;
  return FileReading{now, (in >> elapsed) ? elapsed : now};
}

// No file yet: the clock has not been started.
FileReading ReadClockFileOrReal(const std::string& path) {
  const int64_t real = RealNowMicros();
  return ReadClockFile(path).value_or(FileReading{real, real});
}

bool WriteClock(const std::string& path, const std::string& text) {
  // A new file of a name nobody can guess, never a file or link found there.
  std::string tmp;
  int fd = -1;
  // Up to 100 names are tried. O_EXCL makes a name that is already taken fail with EEXIST and
  // another one is tried; any other error gives up at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = path + UnguessableName(".tmp-");
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const bool written = WriteFully(fd, text + "\n");
  const bool closed = ::close(fd) == 0;
  // The rename replaces the clock file in one step, so a reader sees either the old contents or
  // the new ones, never part of a write.
  if (written && closed && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
  // Nothing half-done is left beside a clock that could not be written.
  const int reason = errno;
  std::remove(tmp.c_str());
  errno = reason;
  return false;
}

void StartScaled(State& s, double factor, int64_t start_micros) {
  s.factor = factor;
  // The real and monotonic origins are taken together, so NowMicros and ElapsedMicros scale from
  // the same moment.
  s.real_origin = RealNowMicros();
  s.steady_origin = SteadyMicros();
  s.scaled_start = start_micros;
}

void StartManual(State& s, int64_t start_micros) {
  s.manual_now = start_micros;
  s.manual_elapsed = start_micros;
}

// A TALLYVANE_CLOCK value taken apart; false for anything but the forms
// the header gives.
struct Setting {
  Mode mode = Mode::kReal;
  double factor = 1.0;
  bool has_start = false;
  int64_t start_seconds = 0;
  std::string file;
};

bool WholeNumber(const std::string& text, int64_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // Refuses a leading space, which strtoll would skip, trailing characters, which leave end short
  // of the terminator, and out-of-range values, which set errno; so " 12" and "12x" both fail.
  if (errno != 0 || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  *out = v;
  return true;
}

bool ParseSetting(const std::string& spec, Setting* out) {
  if (spec == "real") return true;
  if (spec.rfind("manual:", 0) == 0) {
    out->mode = Mode::kManual;
    return WholeNumber(spec.substr(7), &out->start_seconds);
  }
  if (spec.rfind("file:", 0) == 0) {
    out->mode = Mode::kFile;
    out->file = spec.substr(5);
    return !out->file.empty();
  }
  if (spec.rfind("scaled:", 0) != 0) return false;
  out->mode = Mode::kScaled;
  const std::string rest = spec.substr(7);
  // Without a second colon the whole rest is the factor: "scaled:2" runs twice as fast from the
  // real time now, and "scaled:2:100" from 100 seconds.
  const size_t colon = rest.find(':');
  const std::string factor = rest.substr(0, colon);
  char* end = nullptr;
  out->factor = std::strtod(factor.c_str(), &end);
  // The factor must be a finite number above zero; "0", "-1", "inf" and "2x" are all refused.
  if (factor.empty() || *end != '\0' || !std::isfinite(out->factor) || out->factor <= 0) return false;
  out->has_start = colon != std::string::npos;
  return !out->has_start || WholeNumber(rest.substr(colon + 1), &out->start_seconds);
}

// A value that is no clock leaves the real clock; programs refuse it at
// start (CheckClockSetting) before they get here.
void ConfigureFromEnvironment(State& s) {
  s.configured = true;
  const char* env = std::getenv("TALLYVANE_CLOCK");
  Setting setting;
  if (env == nullptr || !ParseSetting(env, &setting)) return;
  s.mode = setting.mode;
  switch (setting.mode) {
    case Mode::kReal: break;
    case Mode::kScaled:
      // Start seconds become microseconds; a scaled clock given no start begins at the current
      // real time.
      StartScaled(s, setting.factor, setting.has_start ? setting.start_seconds * 1000000 : RealNowMicros());
      break;
    case Mode::kManual: StartManual(s, setting.start_seconds * 1000000); break;
    case Mode::kFile: s.file = setting.file; break;
  }
}

State& configured() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  // Configuring under the mutex means only the first caller reads the environment; a Use* call
  // sets configured, so the environment is never read after it.
  if (!s.configured) ConfigureFromEnvironment(s);
  return s;
}

}  // namespace

bool CheckClockSetting(bool clock_file_may_be_missing, std::string* why) {
  const char* env = std::getenv("TALLYVANE_CLOCK");
  if (env == nullptr) return true;
  Setting setting;
  if (!ParseSetting(env, &setting)) {
    *why = std::string("TALLYVANE_CLOCK=") + env +
           " is not a clock; give real, scaled:<factor above 0>[:<epoch seconds to start at>], "
           "manual:<epoch seconds> or file:<path of a clock file>";
    return false;
  }
  struct stat st {};
  // The file must exist only when the caller does not allow it to be missing.
  if (setting.mode == Mode::kFile && !clock_file_may_be_missing && ::stat(setting.file.c_str(), &st) != 0) {
    *why = std::string("TALLYVANE_CLOCK=") + env + " names a clock file that is not there (" + std::strerror(errno) +
           "); start the clock first (tallyvane-scenario init)";
    return false;
  }
  // Read at every look at the time: a FIFO would hold the first look for
  // good, a folder would leave the real clock without a word.
  if (setting.mode == Mode::kFile && !clock_file_may_be_missing && !S_ISREG(st.st_mode)) {
    *why = std::string("TALLYVANE_CLOCK=") + env + " names a clock file that is not a regular file";
    return false;
  }
  return true;
}

bool RefuseBadClockSetting(const char* program, bool clock_file_may_be_missing) {
  std::string why;
  // Returns true when the program should stop, after printing the reason prefixed with the
  // program's name.
  if (CheckClockSetting(clock_file_may_be_missing, &why)) return false;
  std::fprintf(stderr, "%s: %s\n", program, why.c_str());
  return true;
}

int64_t SystemNowMicros() { return RealNowMicros(); }

Mode CurrentMode() {
  State& s = configured();
  std::lock_guard<std::mutex> g(s.mu);
  return s.mode;
}

int64_t NowMicros() {
  State& s = configured();
  std::unique_lock<std::mutex> g(s.mu);
  switch (s.mode) {
    case Mode::kReal: return RealNowMicros();
    case Mode::kScaled:
      // Example: factor 2, start 1000 and 3 real microseconds since the origin give 1000 + 3 × 2 =
      // 1006.
      return s.scaled_start + static_cast<int64_t>((RealNowMicros() - s.real_origin) * s.factor);
    case Mode::kManual: return s.manual_now;
    case Mode::kFile: {
      std::string path = s.file;
      // The lock is released before the file is read, so other threads are not held up while the
      // file is read.
      g.unlock();
      return ReadClockFileOrReal(path).now;
    }
  }
  return RealNowMicros();
}

int64_t ElapsedMicros() {
  State& s = configured();
  std::unique_lock<std::mutex> g(s.mu);
  switch (s.mode) {
    case Mode::kReal: return SteadyMicros();
    case Mode::kScaled:
      // Scaled from the same start as NowMicros but measured from the monotonic origin, so the
      // reading does not jump when the system time is changed.
      return s.scaled_start + static_cast<int64_t>((SteadyMicros() - s.steady_origin) * s.factor);
    case Mode::kManual: return s.manual_elapsed;
    case Mode::kFile: {
      std::string path = s.file;
      g.unlock();
      return ReadClockFileOrReal(path).elapsed;
    }
  }
  return SteadyMicros();
}

time_t Time(time_t* out) {
  time_t t = static_cast<time_t>(NowMicros() / 1000000);
  if (out != nullptr) *out = t;
  return t;
}

void SleepMicros(int64_t micros) {
  if (micros <= 0) return;
  Mode mode = CurrentMode();
  if (mode == Mode::kReal) {
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
    return;
  }
  if (mode == Mode::kScaled) {
    double factor;
    {
      State& s = state();
      std::lock_guard<std::mutex> g(s.mu);
      factor = s.factor;
    }
    // A scaled sleep lasts micros / factor of real time: 10 clock seconds at factor 5 take 2 real
    // seconds.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(micros / factor)));
    return;
  }
  // Manual and file clocks move only when someone sets them, so this polls every millisecond and
  // returns only after another thread or process has moved elapsed time past the deadline.
  const int64_t deadline = ElapsedMicros() + micros;
  while (ElapsedMicros() < deadline) std::this_thread::sleep_for(kPollStep);
}

bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
               int64_t deadline_micros, const std::function<bool()>& ready) {
  for (;;) {
    // The predicate is checked before every wait and once more at the deadline, so a condition
    // that came true just as time ran out still gives true.
    if (ready()) return true;
    int64_t now = ElapsedMicros();
    if (now >= deadline_micros) return ready();
    Mode mode = CurrentMode();
    if (mode == Mode::kReal) {
      cv.wait_for(lock, std::chrono::microseconds(deadline_micros - now));
    } else if (mode == Mode::kScaled) {
      double factor;
      {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mu);
        factor = s.factor;
      }
      // Clock time becomes real time by dividing by the factor; the extra microsecond keeps a
      // rounded-down wait from waking just short of the deadline.
      auto real = std::chrono::microseconds(static_cast<int64_t>((deadline_micros - now) / factor) + 1);
      cv.wait_for(lock, real);
    } else {
      // Manual and file clocks wake every millisecond to look at the clock again, since moving
      // those clocks notifies nobody.
      cv.wait_for(lock, kPollStep);
    }
  }
}

void UseReal() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  s.configured = true;
  s.mode = Mode::kReal;
}

void UseScaled(double factor, int64_t start_micros) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  s.configured = true;
  s.mode = Mode::kScaled;
  // A factor of zero or below becomes 1.
  StartScaled(s, factor > 0 ? factor : 1.0, start_micros);
}

void UseManual(int64_t start_micros) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  s.configured = true;
  s.mode = Mode::kManual;
  StartManual(s, start_micros);
}

void UseFile(const std::string& path) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  s.configured = true;
  s.mode = Mode::kFile;
  s.file = path;
}

bool WriteClockFile(const std::string& path, int64_t micros) { return WriteClock(path, std::to_string(micros)); }

std::string FilePath() {
  State& s = configured();
  std::lock_guard<std::mutex> g(s.mu);
  return s.mode == Mode::kFile ? s.file : std::string();
}

bool Set(int64_t micros) {
  State& s = configured();
  std::unique_lock<std::mutex> g(s.mu);
  if (s.mode == Mode::kFile) {
    std::string path = s.file;
    g.unlock();
    // One party moves a shared clock (the scenario player, a test), so the
    // reading and the writing need no lock between processes.
    const std::optional<FileReading> was = ReadClockFile(path);
    // Elapsed moves only by the forward part of a step. From now 100 and elapsed 100, Set(150)
    // writes "150 150", and a later Set(120) writes "120 150". Without a readable file, elapsed
    // starts at micros.
    const int64_t elapsed = was ? was->elapsed + std::max<int64_t>(0, micros - was->now) : micros;
    return WriteClock(path, std::to_string(micros) + " " + std::to_string(elapsed));
  }
  // The manual clock keeps the same rule: moving back changes now but leaves elapsed where it was.
  s.manual_elapsed += std::max<int64_t>(0, micros - s.manual_now);
  s.manual_now = micros;
  return true;
}

// Moves on from the current reading, so Advance(5000000) on a manual clock at 100 seconds sets it
// to 105 seconds.
void Advance(int64_t micros) { Set(NowMicros() + micros); }

}  // namespace platform::win::clock
