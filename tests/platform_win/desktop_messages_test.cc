// Message queues and timers of one process, under a manual clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/clock.h"
#include "platform/win/local_windows.h"
#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"

namespace {

using namespace platform::win;

constexpr int64_t kStart = 1710147600LL * 1000000;  // 2024-03-11 09:00 UTC
constexpr int64_t kSecond = 1000000;

// A function-local static, because RecordingProc gets no context of its own; it outlives each
// test, which is why SetUp clears it.
std::vector<UINT>& procMessages() {
  static std::vector<UINT> seen;
  return seen;
}

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  procMessages().push_back(msg);
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manual clock is fixed at kStart before any timer is set, so every due time counts from
    // there.
    clock::UseManual(kStart);
    procMessages().clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "TestTray";
    ASSERT_NE(RegisterClass(&wc), 0);
    // The title has 11 characters, which WM_GETTEXT later returns.
    hwnd_ = CreateWindowEx(0, "TestTray", "Test Window", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
  }

  // Every message waiting now, without waiting.
  std::vector<MSG> Drain() {
    // PM_REMOVE takes each message off the queue, so a second Drain sees only what became due
    // since the first.
    std::vector<MSG> out;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) out.push_back(m);
    return out;
  }

  sim::TempDesktop desktop_;
  HWND hwnd_ = nullptr;
};

TEST_F(MessageTest, ManualClockDrivesCoalescedTimer) {
  // With a window given, SetTimer returns the id passed in.
  ASSERT_EQ(SetTimer(hwnd_, 1234, 1000, nullptr), 1234u);
  EXPECT_TRUE(Drain().empty());
  // The clock counts microseconds and the period is 1000 ms, so one microsecond short of kSecond
  // nothing is due yet.
  clock::Advance(kSecond - 1);
  EXPECT_TRUE(Drain().empty()) << "not due before its period";
  clock::Advance(1);
  auto got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(got[0].wParam, 1234u);
  EXPECT_EQ(got[0].hwnd, hwnd_);
  // MSG.time is in milliseconds: the clock in microseconds, (kStart + kSecond), divided by 1000.
  EXPECT_EQ(got[0].time, static_cast<DWORD>((kStart + kSecond) / 1000));

  // A stalled loop sees one WM_TIMER for the five periods it missed, and
  // the next one a period later.
  clock::Advance(5 * kSecond);
  // Five periods that fell due at once yield one WM_TIMER, and a second Drain finds nothing more.
  EXPECT_EQ(Drain().size(), 1u);
  EXPECT_TRUE(Drain().empty());
  clock::Advance(kSecond);
  EXPECT_EQ(Drain().size(), 1u);
}

// Timers run on elapsed time: a clock set back an hour goes on ticking
// every period, and a clock set forward gives one coalesced WM_TIMER.
TEST_F(MessageTest, TimerTicksThroughASetBackOfTheClock) {
  SetTimer(hwnd_, 1, 1000, nullptr);
  clock::Advance(kSecond);
  EXPECT_EQ(Drain().size(), 1u);
  // The wall clock moves back an hour, but no elapsed period has passed, so no WM_TIMER is due.
  clock::Set(kStart - 3600 * kSecond);
  EXPECT_TRUE(Drain().empty()) << "a set-back is no period";
  for (int second = 1; second <= 3; ++second) {
    SCOPED_TRACE(second);
    clock::Advance(kSecond);
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_TIMER));
    // MSG.time follows the set-back clock: on the third pass it is (kStart - 3600 s + 3 s) / 1000
    // in milliseconds.
    EXPECT_EQ(got[0].time, static_cast<DWORD>((kStart - 3600 * kSecond + second * kSecond) / 1000));
  }
  // A jump forward of three hours covers many periods, and they still give one WM_TIMER.
  clock::Set(kStart + 7200 * kSecond);
  EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(MessageTest, PostedMessagesComeBeforeTimer) {
  SetTimer(hwnd_, 1, 1000, nullptr);
  clock::Advance(kSecond);
  // The message is posted after the timer fell due, yet it is drained first, because WM_TIMER
  // comes after posted messages.
  PostMessage(hwnd_, WM_APP + 5, 1, 2);
  auto got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_APP + 5));
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_TIMER));
}

TEST_F(MessageTest, KillTimerAndDestroyWindowStopTicks) {
  SetTimer(hwnd_, 1, 1000, nullptr);
  SetTimer(hwnd_, 2, 1000, nullptr);
  EXPECT_TRUE(KillTimer(hwnd_, 1));
  // The second kill of the same id fails because that timer is gone.
  EXPECT_FALSE(KillTimer(hwnd_, 1));
  clock::Advance(kSecond);
  auto got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, 2u);

  EXPECT_TRUE(DestroyWindow(hwnd_));
  // DestroyWindow calls the procedure itself with WM_DESTROY, and nothing else is recorded.
  EXPECT_EQ(procMessages(), std::vector<UINT>{WM_DESTROY});
  EXPECT_FALSE(IsWindow(hwnd_));
  clock::Advance(kSecond);
  // Timer 2 belonged to the destroyed window, so it no longer ticks.
  EXPECT_TRUE(Drain().empty());
}

TEST_F(MessageTest, GetMessageSeesQuitAfterPostedMessages) {
  // The quit is posted first but is delivered last: GetMessage returns it only once no other
  // message waits, and then returns 0 with the exit code in wParam.
  PostQuitMessage(7);
  ASSERT_TRUE(PostThreadMessage(OwnThreadId(), WM_APP + 0x2D, 0, 0));
  // Posting WM_DESTROY only queues it; the procedure never sees it because nothing dispatches it.
  ASSERT_TRUE(PostMessage(hwnd_, WM_DESTROY, 0, 0));
  MSG m;
  EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 0x2D));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_DESTROY));
  EXPECT_TRUE(procMessages().empty()) << "a posted message reaches the procedure only when dispatched";
  EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
}

TEST_F(MessageTest, PostThreadMessageNeedsAQueue) {
  // A thread id with no queue fails and sets ERROR_INVALID_THREAD_ID.
  EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(MessageTest, SendMessageRunsOwnProcedureAtOnce) {
  // SendMessage runs the procedure before it returns, so the message is recorded without any
  // message loop.
  SendMessage(hwnd_, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  EXPECT_EQ(procMessages(), std::vector<UINT>{WM_POWERBROADCAST});
  char text[64];
  // The return is the 11 characters copied, with the terminator not counted.
  EXPECT_EQ(SendMessage(hwnd_, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 11);
  EXPECT_STREQ(text, "Test Window");
}

// A program that does not answer must never stop the caller for good.
TEST_F(MessageTest, HungWindowTimesOut) {
  // WM_GETTEXT on this Edit window answers with control_text, not with title.
  sim::Window edit;
  edit.class_name = "Edit";
  edit.title = "caption";
  edit.control_text = "http://example.test/";
  HWND control = sim::AddWindow(edit);
  ASSERT_NE(control, nullptr);

  struct Case {
    const char* name;
    bool hung;
    UINT flags;
    LRESULT ok;
    const char* text;
  };
  // With a limit of 200 ms, an answering window returns 1 and fills the buffer; a hung one returns
  // 0 and leaves it empty, whichever flag is given.
  const Case cases[] = {
      {"answering", false, SMTO_ABORTIFHUNG, 1, "http://example.test/"},
      {"hung, abort if hung", true, SMTO_ABORTIFHUNG, 0, ""},
      {"hung, plain time limit", true, SMTO_NORMAL, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SetHung(control, c.hung);
    // The buffer is reset on each pass, so text from an earlier case cannot make a hung case pass.
    char text[64] = "";
    DWORD_PTR length = 99;
    EXPECT_EQ(SendMessageTimeout(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                 c.flags, 200, &length),
              c.ok);
    EXPECT_STREQ(text, c.text);
    if (!c.ok) {
      // A failed send leaves ERROR_TIMEOUT as the last error.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    }
  }
}

}  // namespace
