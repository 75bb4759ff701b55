#include "addin/worklog/writer_at_rest.h"

WriterAtRest::WriterAtRest(const char* name) : mutex_(CreateMutex(nullptr, FALSE, name)) {
  if (mutex_ == nullptr) return;
  // Abandoned: the last holder was killed. What it wrote stands whole.
  const DWORD wait = WaitForSingleObject(mutex_, 0);
  held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

WriterAtRest::~WriterAtRest() {
  if (mutex_ == nullptr) return;
  if (held_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}
