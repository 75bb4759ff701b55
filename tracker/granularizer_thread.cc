#include "tracker/granularizer_thread.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "common/granularize.h"
#include "common/granule_file_draft.h"
#include "common/trace.h"
#include "platform/win/clock.h"
#include "platform/win/paced_work.h"
#include "tracker/kept_back_granules.h"
#include "tracker/registry_settings.h"

TV_VERSION_RECORD(granularizer_thread_cc)

namespace tracker {
namespace {

constexpr int64_t kRestartPauseMicros = 5 * 1000 * 1000;
// How long the end of the process waits for the thread's last pass. A pass
// takes milliseconds; the pause between passes ends as soon as the stop is
// asked for. Real time, whatever the platform clock does.
constexpr auto kStopWait = std::chrono::seconds(10);

struct ThreadControl {
  std::mutex mu;
  std::condition_variable changed;
  bool stopRequested = false;
  bool finished = false;
  HANDLE thread = nullptr;  // null: not started, or stopped
};

ThreadControl& control() {
  static auto* c = new ThreadControl;  // outlives every exit handler
  return *c;
}

// Waits out the pause after a failed run; false when a stop was asked for.
bool pauseBeforeRestart() {
  ThreadControl& c = control();
  std::unique_lock<std::mutex> lock(c.mu);
  const int64_t deadline = platform::win::clock::ElapsedMicros() + kRestartPauseMicros;
  platform::win::ReportWorkDue(kGranularizePasses, deadline);
  return !platform::win::clock::WaitUntil(lock, c.changed, deadline, [&c] { return c.stopRequested; });
}

// Completes the days before today, again after each pause while that
// fails, so that today's granule file is begun only after them; false when
// a stop was asked for meanwhile.
bool completeEarlierDaysFirst() {
  while (!completeEarlierDays()) {
    TRACE_AS("[tracker]", "completeEarlierDaysFirst", 3, "today's granules wait for the days before");
    if (!pauseBeforeRestart()) return false;
  }
  return true;
}

bool stopRequested() {
  std::lock_guard<std::mutex> lock(control().mu);
  return control().stopRequested;
}

void stopAtExit() { stopGranularizerThread(); }

}  // namespace

unsigned granularize_starter(void*) {
  TRACE_FUNCTION("[tracker]", "granularize_starter");
  readGranularizerTuning(traceFunction_);
  // A copy that ended while writing a day's file anew left its draft.
  removeLeftGranuleFileDrafts();
  const bool started = completeEarlierDaysFirst();
  completeLaterDays();
  const char* const argv[] = {"granularize", "-f", "10", "-o", "tracker_granules%d.out", nullptr};
  TRACE(2, "in new thread for granularize functionality, options " << argv[1] << " " << argv[2] << " "
                                                                    << argv[3] << " " << argv[4]);
  // A failed run (a full disk, a file refused) is started again after a
  // pause for as long as the tracker runs: a disk full for a while must not
  // end the day's granules for the rest of the session.
  int failedRuns = 0;
  int result = 0;
  while (started) {
    result = granularize_main(5, argv, KeyTableChoice::kKeepCurrent);
    TRACE(2, "granularize function has terminated, rc=" << result);
    if (result == 0 || stopRequested()) break;
    ++failedRuns;
    TRACE(2, "granularize terminated unexpectedly (time " << failedRuns << "): waiting then restarting granularize");
    // Midnight may have passed while the writes failed: the failed run took
    // the day it left with it, and the next one starts on today's.
    if (!pauseBeforeRestart() || !completeEarlierDaysFirst()) break;
  }
  TRACE(2, "end of granularize thread");
  platform::win::EndWorkReport(kGranularizePasses);
  {
    std::lock_guard<std::mutex> lock(control().mu);
    control().finished = true;
  }
  control().changed.notify_all();
  return static_cast<unsigned>(result);
}

void startGranularizerThread() {
  TRACE_FUNCTION("[tracker]", "startGranularizerThread");
  ThreadControl& c = control();
  // The first pass is due as the thread starts.
  platform::win::ReportWorkDue(kGranularizePasses, platform::win::clock::ElapsedMicros());
  unsigned id = 0;
  c.thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, granularize_starter, nullptr, 0, &id));
  TRACE(2, "granularize thread handle=" << c.thread << ", id=" << id);
  // Every end of the process, also std::exit from deep inside the tray,
  // stops the thread before the globals go.
  std::atexit(stopAtExit);
}

void stopGranularizerThread() {
  ThreadControl& c = control();
  if (c.thread == nullptr) return;
  TRACE_FUNCTION("[tracker]", "stopGranularizerThread");
  requestGranularizeStop();
  std::unique_lock<std::mutex> lock(c.mu);
  c.stopRequested = true;
  c.changed.notify_all();
  const bool finished = c.changed.wait_for(lock, kStopWait, [&c] { return c.finished; });
  lock.unlock();
  if (finished) {
    platform::win::JoinThreadFor(c.thread, INFINITE);
    TRACE(2, "granularize thread has stopped");
  } else {
    TRACE(3, "granularize thread did not stop in time");
  }
  c.thread = nullptr;
}

}  // namespace tracker
