// Thread start in the manner of _beginthreadex, and a bounded wait for a
// thread's end.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win/clock.h"
#include "platform/win/fault_stack.h"
#include "platform/win/win32_system.h"

namespace {

// Shared through shared_ptr by the started thread and every waiter, so it outlives whichever side
// finishes last. id stays 0 until the thread reports its kernel thread id, and ended turns true
// after the start function returns. mu guards both fields and cv is notified on each change.
struct ThreadState {
  std::mutex mu;
  std::condition_variable cv;
  pid_t id = 0;
  bool ended = false;
};

// Allocated by _beginthreadex and owned by RunThread from its first line, which frees it when the
// thread returns.
struct Start {
  unsigned (*function)(void*);
  void* arg;
  std::shared_ptr<ThreadState> state;
};

// Thread handles are numbers from their own range, apart from other kinds of
// handles, so a mix-up is noticed rather than taken for another object.
constexpr uint32_t kFirstThreadHandle = 0x7A000001u;

// Handles count up from kFirstThreadHandle under mu; each handle maps to the state of the thread
// it started.
struct ThreadTable {
  std::mutex mu;
  std::unordered_map<uint32_t, std::shared_ptr<ThreadState>> threads;
  uint32_t next = kFirstThreadHandle;
};

ThreadTable& Table() {
  static ThreadTable table;
  return table;
}

// The id is published before the function runs, because _beginthreadex stays blocked until then.
// The fault stack is in place for the function's whole run and is released before ended is set.
void* RunThread(void* raw) {
  std::unique_ptr<Start> start(static_cast<Start*>(raw));
  ThreadState& state = *start->state;
  {
    std::lock_guard<std::mutex> g(state.mu);
    state.id = static_cast<pid_t>(::syscall(SYS_gettid));
  }
  state.cv.notify_all();
  void* fault_stack = platform::win::InstallFaultStack();
  start->function(start->arg);
  platform::win::ReleaseFaultStack(fault_stack);
  {
    std::lock_guard<std::mutex> g(state.mu);
    state.ended = true;
  }
  state.cv.notify_all();
  return nullptr;
}

}  // namespace

uintptr_t _beginthreadex(void*, unsigned stack_size, unsigned (*start)(void*), void* arg, unsigned initflag,
                         unsigned* thread_id) {
  // Only an immediate start (initflag 0) is supported; failures return 0 with errno set, as
  // _beginthreadex does.
  if (start == nullptr || initflag != 0) {
    errno = EINVAL;
    return 0;
  }
  auto state = std::make_shared<ThreadState>();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nothing joins the thread; its end is observed through ThreadState instead.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  size_t default_size = 0;
  pthread_attr_getstacksize(&attr, &default_size);
  // A requested size at or below the default, including 0, keeps the default stack size.
  if (stack_size > default_size) pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread;
  auto* context = new Start{start, arg, state};
  int err = pthread_create(&thread, &attr, RunThread, context);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    // The thread never started, so context was never taken over and is freed here.
    delete context;
    errno = err;
    return 0;
  }
  // The id is known only once the thread runs; it reports it at once.
  pid_t id;
  {
    std::unique_lock<std::mutex> lock(state->mu);
    // The predicate covers a notify that arrives before this wait begins.
    state->cv.wait(lock, [&] { return state->id != 0; });
    id = state->id;
  }
  if (thread_id != nullptr) *thread_id = static_cast<unsigned>(id);
  ThreadTable& table = Table();
  std::lock_guard<std::mutex> g(table.mu);
  const uint32_t handle = table.next++;
  table.threads.emplace(handle, std::move(state));
  return handle;
}

namespace platform::win {

// Returns false for an unknown handle as well as on timeout. The table lock is dropped before
// waiting, so other starts and joins are not held up.
bool JoinThreadFor(HANDLE thread, DWORD milliseconds) {
  std::shared_ptr<ThreadState> state;
  {
    ThreadTable& table = Table();
    std::lock_guard<std::mutex> g(table.mu);
    auto it = table.threads.find(NumberFromHandle(thread));
    if (it == table.threads.end()) return false;
    state = it->second;
  }
  std::unique_lock<std::mutex> lock(state->mu);
  if (milliseconds == INFINITE) {
    state->cv.wait(lock, [&] { return state->ended; });
    return true;
  }
  // Milliseconds become a deadline in microseconds on the platform clock: 250 ms gives now +
  // 250000.
  const int64_t deadline = clock::ElapsedMicros() + static_cast<int64_t>(milliseconds) * 1000;
  return clock::WaitUntil(lock, state->cv, deadline, [&] { return state->ended; });
}

}  // namespace platform::win
