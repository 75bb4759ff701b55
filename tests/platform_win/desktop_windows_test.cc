// Window queries over simulated windows.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"

namespace {

using namespace platform::win;

// Every window gets process 1200, thread 1201 and a 100 by 50 rectangle at (10,20);
// OwnerRectangleAndIds checks those numbers, so changing them here means changing that test too.
// Parent and owner go in as numbers from NumberFromHandle.
HWND Add(const char* cls, const char* title, HWND parent = nullptr, HWND owner = nullptr) {
  sim::Window w;
  w.class_name = cls;
  w.title = title;
  w.parent = NumberFromHandle(parent);
  w.owner = NumberFromHandle(owner);
  w.pid = 1200;
  w.tid = 1201;
  w.rect = RECT{10, 20, 110, 70};
  return sim::AddWindow(w);
}

TEST(DesktopWindows, FindWindowExSearchesDirectChildrenInOrder) {
  sim::TempDesktop desktop;
  HWND top = Add("IEFrame", "Start - Browser");
  HWND a = Add("Edit", "one", top);
  HWND b = Add("Static", "Sent:", top);
  HWND c = Add("Edit", "two", top);
  // Its parent is b, not top, so this is the window that shows FindWindowEx looks only at direct
  // children.
  HWND grandchild = Add("Edit", "deep", b);
  struct Case {
    const char* name;
    HWND parent, after;
    const char* cls;
    const char* title;
    HWND want;
  };
  // A null parent searches top-level windows, a null class or title matches any, and after names
  // the child the search starts past: from a, the next Edit skips b (a Static) and lands on c.
  const Case cases[] = {
      {"first child of class", top, nullptr, "Edit", nullptr, a},
      {"next after a match", top, a, "Edit", nullptr, c},
      {"none after the last", top, c, "Edit", nullptr, nullptr},
      {"by title alone", top, nullptr, nullptr, "Sent:", b},
      {"class and title must both match", top, nullptr, "Static", "Received:", nullptr},
      {"grandchildren are not direct children", top, b, "Edit", "deep", nullptr},
      {"children of a child", b, nullptr, "Edit", nullptr, grandchild},
      {"any first child", top, nullptr, nullptr, nullptr, a},
      {"top level, exact class and title", nullptr, nullptr, "IEFrame", "Start - Browser", top},
      {"top level, class compared exactly", nullptr, nullptr, "ieframe", "Start - Browser", nullptr},
      {"top level, children are not top level", nullptr, nullptr, "Edit", nullptr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(FindWindowEx(k.parent, k.after, k.cls, k.title), k.want);
  }
}

TEST(DesktopWindows, GetWindowTextCases) {
  sim::TempDesktop desktop;
  HWND normal = Add("OpusApp", "Report.doc - Microsoft Word");
  HWND empty = Add("OpusApp", "");
  HWND unreadable = Add("OpusApp", "secret");
  sim::SetTitleUnreadable(unreadable, true);
  struct Case {
    const char* name;
    HWND hwnd;
    int max;
    int want;
    const char* text;
    DWORD error;
  };
  // max counts the terminator: max 7 leaves room for six characters, so the call gives "Report"
  // and returns 6, while the whole 27-character title fits in 1024.
  const Case cases[] = {
      {"whole title", normal, 1024, 27, "Report.doc - Microsoft Word", ERROR_SUCCESS},
      {"cut to the buffer", normal, 7, 6, "Report", ERROR_SUCCESS},
      {"empty title", empty, 1024, 0, "", ERROR_SUCCESS},
      {"unreadable title", unreadable, 1024, 0, "", ERROR_ACCESS_DENIED},
      {"no window", nullptr, 1024, 0, "", ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buf[1024];
    // A stale error is planted first so that ERROR_SUCCESS in the checks below proves each call
    // set the error itself.
    SetLastError(12345);
    EXPECT_EQ(GetWindowText(c.hwnd, buf, c.max), c.want);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(DesktopWindows, OwnerRectangleAndIds) {
  sim::TempDesktop desktop;
  HWND root = Add("rctrl_renwnd32", "Inbox - Microsoft Outlook");
  HWND dialog = Add("#32770", "Reminder", nullptr, root);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), root);
  EXPECT_EQ(GetWindow(root, GW_OWNER), nullptr);

  RECT r;
  ASSERT_TRUE(GetWindowRect(dialog, &r));
  EXPECT_EQ(r.right - r.left, 100);
  // The window is read back, its optional rectangle cleared and stored again, so the same handle
  // now has no rectangle and GetWindowRect fails.
  sim::Window noRect = *sim::Snapshot()->FindWindow(NumberFromHandle(dialog));
  noRect.rect.reset();
  ASSERT_TRUE(sim::PutWindow(noRect));
  EXPECT_FALSE(GetWindowRect(dialog, &r));

  // pid starts at 99 so the checks show it being written: the thread id comes back as the result,
  // and a null window gives 0 for both.
  DWORD pid = 99;
  EXPECT_EQ(GetWindowThreadProcessId(dialog, &pid), 1201u);
  EXPECT_EQ(pid, 1200u);
  EXPECT_EQ(GetWindowThreadProcessId(nullptr, &pid), 0u);
  EXPECT_EQ(pid, 0u);

  // The desktop starts with no foreground window until sim::SetForeground picks one.
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  ASSERT_TRUE(sim::SetForeground(dialog));
  EXPECT_EQ(GetForegroundWindow(), dialog);
  sim::RemoveWindow(dialog);
  EXPECT_EQ(GetForegroundWindow(), nullptr) << "a closed window is no longer in the foreground";
}

}  // namespace
