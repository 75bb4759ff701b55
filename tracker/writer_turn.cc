#include "tracker/writer_turn.h"

#include "common/trace.h"
#include "common/tracker_writer_mutex.h"
#include "common/winutils.h"
#include "tracker/tray_state.h"

TV_VERSION_RECORD(writer_turn_cc)

namespace tracker {
namespace {

constexpr DWORD kAskAgainMs = 1000;

bool taken(DWORD wait) { return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED; }

}  // namespace

HANDLE waitForWriterTurn(bool* refused) {
  TRACE_FUNCTION("[tracker]", "waitForWriterTurn");
  const HANDLE mutex = CreateMutex(nullptr, FALSE, kTrackerWriterMutexName);
  *refused = mutex == nullptr && GetLastError() == ERROR_ACCESS_DENIED;
  if (*refused) {
    TRACE(3, "the writers' mutex is refused");
    return nullptr;
  }
  if (mutex == nullptr) {
    TRACE(3, "cannot open the writers' mutex, rc=" << GetLastError() << "; going on without it");
    return nullptr;
  }
  DWORD wait = WaitForSingleObject(mutex, 0);
  if (!taken(wait) && wait != WAIT_FAILED) {
    TRACE(2, "waiting for the running copy to end before writing");
    while ((wait = WaitForSingleObject(mutex, kAskAgainMs)) == WAIT_TIMEOUT) {
      winKillExisting(kTrayClassName, kTrayTitle);
    }
  }
  if (wait == WAIT_FAILED) {
    TRACE(3, "cannot take the writers' mutex, rc=" << GetLastError() << "; going on without it");
    CloseHandle(mutex);
    return nullptr;
  }
  if (wait == WAIT_ABANDONED) TRACE(2, "the copy before ended without giving up the writers' mutex");
  return mutex;
}

void endWriterTurn(HANDLE writerMutex) {
  if (writerMutex == nullptr) return;
  ReleaseMutex(writerMutex);
  CloseHandle(writerMutex);
}

}  // namespace tracker
