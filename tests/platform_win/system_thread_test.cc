/*
 * Checks _beginthreadex and the bounded join JoinThreadFor. RecordId stores the kernel id of the
 * thread it runs on in seen_id, so the id reported through the last parameter can be compared with
 * it; WaitForRelease polls release until the test sets it, so a join with a short limit must give
 * up before a longer one succeeds.
 */
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform/win/clock.h"
#include "platform/win/win32_system.h"

namespace {

std::atomic<long> seen_id{0};
std::atomic<bool> release{false};

unsigned RecordId(void*) {
  seen_id = ::syscall(SYS_gettid);
  return 0;
}

unsigned WaitForRelease(void*) {
  while (!release) ::usleep(1000);
  return 0;
}

TEST(BeginThreadTest, RunsAtOnceAndReportsTheThreadsOwnId) {
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(nullptr, 0, RecordId, nullptr, 0, &id);
  ASSERT_NE(handle, 0u);
  ASSERT_TRUE(platform::win::JoinThreadFor(reinterpret_cast<HANDLE>(handle), INFINITE));
  // The reported id is the new thread's own, not the caller's.
  EXPECT_EQ(static_cast<long>(id), seen_id.load());
  EXPECT_NE(static_cast<long>(id), ::syscall(SYS_gettid));
  EXPECT_EQ(_beginthreadex(nullptr, 0, RecordId, nullptr, 4 /* suspended */, &id), 0u);
}

TEST(BeginThreadTest, WaitForAThreadIsBounded) {
  platform::win::clock::UseReal();
  unsigned id = 0;
  auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitForRelease, nullptr, 0, &id));
  ASSERT_NE(handle, nullptr);
  EXPECT_FALSE(platform::win::JoinThreadFor(handle, 20));  // still blocked: the wait gives up
  release = true;
  EXPECT_TRUE(platform::win::JoinThreadFor(handle, 10000));
  EXPECT_FALSE(platform::win::JoinThreadFor(platform::win::HandleFromNumber<HANDLE>(12345), 0));
}

}  // namespace
