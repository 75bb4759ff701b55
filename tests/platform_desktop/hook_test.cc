// The hook stand-in: simulated input becomes the tracker's notifications.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "peer_process.h"
#include "platform/hook/tlhook.h"
#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"

namespace {

using namespace platform::win;
using platform::hook::kKeyboardNotification;
using platform::hook::kMouseNotification;

LRESULT QuietProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

class HookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = QuietProc;
    wc.lpszClassName = "HookTarget";
    RegisterClass(&wc);
    hwnd_ = CreateWindowEx(0, "HookTarget", "t", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { removeHooks(nullptr); }

  // (message, wParam) of every message waiting, without waiting.
  std::vector<std::pair<UINT, WPARAM>> Drain() {
    std::vector<std::pair<UINT, WPARAM>> out;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      EXPECT_EQ(m.hwnd, hwnd_);
      EXPECT_EQ(m.lParam, 0);
      out.emplace_back(m.message, m.wParam);
    }
    return out;
  }

  sim::TempDesktop desktop_;
  HWND hwnd_ = nullptr;
};

TEST_F(HookTest, InputBecomesNotifications) {
  ASSERT_NE(installHooks(hwnd_), 0);
  sim::SetCursor(POINT{100, 100});
  sim::Type(2);
  sim::MoveMouse(2);
  sim::Click(1);
  const std::vector<std::pair<UINT, WPARAM>> want = {
      {kKeyboardNotification, 0},
      {kKeyboardNotification, 0},
      {kMouseNotification, WM_MOUSEMOVE},
      {kMouseNotification, WM_MOUSEMOVE},
      {kMouseNotification, WM_LBUTTONDOWN},
      {kMouseNotification, WM_LBUTTONUP},
  };
  EXPECT_EQ(Drain(), want);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 110) << "moves take the cursor along";

  removeHooks(hwnd_);
  removeHooks(nullptr);  // again, and without a window: harmless
  sim::Type(3);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(HookTest, InstallCanBeMadeToFail) {
  sim::SetHookInstallFails(true);
  EXPECT_EQ(installHooks(hwnd_), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  sim::Type(1);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(installHooks(nullptr), 0);
}

TEST_F(HookTest, InputFedByAnotherProcessArrives) {
  ASSERT_NE(installHooks(hwnd_), 0);
  pid_t peer = tv_test::StartProgram({tv_test::PeerPath(), "type", "3"});
  ASSERT_EQ(tv_test::WaitForExit(peer, 10000), 0);
  std::vector<std::pair<UINT, WPARAM>> got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.size() < 3 && std::chrono::steady_clock::now() < deadline) {
    for (auto& m : Drain()) got.push_back(m);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>(3, {kKeyboardNotification, 0})));
}

}  // namespace
