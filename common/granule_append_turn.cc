/*
 * Holds the granule files' append mutex for the object's lifetime: the constructor creates or
 * opens the named mutex and waits for it without limit, and the destructor releases it only if it
 * was taken, then closes the handle.
 */
#include "common/granule_append_turn.h"

#include "common/trace.h"
#include "common/tracker_writer_mutex.h"

TV_VERSION_RECORD(granule_append_turn_cc)

GranuleAppendTurn::GranuleAppendTurn() : mutex_(CreateMutex(nullptr, FALSE, kGranuleAppendMutexName)) {
  // A null handle is treated as a failed wait, so held_ stays false, and the destructor neither
  // releases nor closes anything.
  const DWORD wait = mutex_ != nullptr ? WaitForSingleObject(mutex_, INFINITE) : WAIT_FAILED;
  // Abandoned: an import ended while it read. The files are as it found them.
  held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  if (!held_) {
    TRACE_AS("[granularize]", "GranuleAppendTurn", 2,
             "cannot take the granule files' append mutex, rc=" << GetLastError() << "; writing without it");
  }
}

GranuleAppendTurn::~GranuleAppendTurn() {
  if (held_) ReleaseMutex(mutex_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}
