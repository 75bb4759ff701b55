#include "platform/win/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace platform::win::clock {
namespace {

// How long one real wait lasts at most while the clock is moved by others.
constexpr auto kPollStep = std::chrono::milliseconds(1);

int64_t RealNowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct State {
  std::mutex mu;
  bool configured = false;
  Mode mode = Mode::kReal;
  double factor = 1.0;
  int64_t scaled_start = 0;  // clock time at real_origin
  int64_t real_origin = 0;
  int64_t manual_now = 0;
  std::string file;
};

State& state() {
  static State s;
  return s;
}

int64_t ReadClockFile(const std::string& path) {
  std::ifstream in(path);
  long long v = 0;
  if (in >> v) return v;
  return RealNowMicros();  // no file yet: the clock has not been started
}

void ConfigureFromEnvironment(State& s) {
  s.configured = true;
  const char* env = std::getenv("TALLYVANE_CLOCK");
  if (env == nullptr) return;
  std::string spec(env);
  if (spec.rfind("scaled:", 0) == 0) {
    double factor = std::strtod(spec.c_str() + 7, nullptr);
    int64_t start = RealNowMicros();
    auto colon = spec.find(':', 7);
    if (colon != std::string::npos) start = std::strtoll(spec.c_str() + colon + 1, nullptr, 10) * 1000000;
    if (factor > 0) {
      s.mode = Mode::kScaled;
      s.factor = factor;
      s.scaled_start = start;
      s.real_origin = RealNowMicros();
    }
  } else if (spec.rfind("manual:", 0) == 0) {
    s.mode = Mode::kManual;
    s.manual_now = std::strtoll(spec.c_str() + 7, nullptr, 10) * 1000000;
  } else if (spec.rfind("file:", 0) == 0) {
    s.mode = Mode::kFile;
    s.file = spec.substr(5);
  }
}

State& configured() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  if (!s.configured) ConfigureFromEnvironment(s);
  return s;
}

}  // namespace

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
      return s.scaled_start + static_cast<int64_t>((RealNowMicros() - s.real_origin) * s.factor);
    case Mode::kManual: return s.manual_now;
    case Mode::kFile: {
      std::string path = s.file;
      g.unlock();
      return ReadClockFile(path);
    }
  }
  return RealNowMicros();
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
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(micros / factor)));
    return;
  }
  const int64_t deadline = NowMicros() + micros;
  while (NowMicros() < deadline) std::this_thread::sleep_for(kPollStep);
}

bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
               int64_t deadline_micros, const std::function<bool()>& ready) {
  for (;;) {
    if (ready()) return true;
    int64_t now = NowMicros();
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
      auto real = std::chrono::microseconds(static_cast<int64_t>((deadline_micros - now) / factor) + 1);
      cv.wait_for(lock, real);
    } else {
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
  s.factor = factor > 0 ? factor : 1.0;
  s.scaled_start = start_micros;
  s.real_origin = RealNowMicros();
}

void UseManual(int64_t start_micros) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  s.configured = true;
  s.mode = Mode::kManual;
  s.manual_now = start_micros;
}

void UseFile(const std::string& path) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  s.configured = true;
  s.mode = Mode::kFile;
  s.file = path;
}

bool WriteClockFile(const std::string& path, int64_t micros) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << micros << '\n';
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

void Set(int64_t micros) {
  State& s = configured();
  std::unique_lock<std::mutex> g(s.mu);
  if (s.mode == Mode::kFile) {
    std::string path = s.file;
    g.unlock();
    WriteClockFile(path, micros);
    return;
  }
  s.manual_now = micros;
}

void Advance(int64_t micros) { Set(NowMicros() + micros); }

}  // namespace platform::win::clock
