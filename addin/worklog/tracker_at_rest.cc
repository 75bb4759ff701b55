#include "addin/worklog/tracker_at_rest.h"

#include "common/tracker_writer_mutex.h"

TrackerAtRest::TrackerAtRest() : mutex_(CreateMutex(nullptr, FALSE, kTrackerWriterMutexName)) {
  if (mutex_ == nullptr) return;
  // Abandoned: the last tracker was killed. What it wrote stands whole.
  const DWORD wait = WaitForSingleObject(mutex_, 0);
  held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

TrackerAtRest::~TrackerAtRest() {
  if (mutex_ == nullptr) return;
  if (held_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}
