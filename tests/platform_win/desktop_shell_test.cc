// The notification-area icon and ShellExecute.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/system_root.h"
#include "platform/win/win32.h"

namespace {

using namespace platform::win;

// Forwards every message to DefWindowProc, which is enough for a window that only owns a tray
// icon.
LRESULT QuietProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

TEST(DesktopShell, TrayIconIsRecordedAndTipCutToItsField) {
  sim::TempDesktop desktop;
  WNDCLASS wc{};
  wc.lpfnWndProc = QuietProc;
  wc.lpszClassName = "TrayTest";
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, "TrayTest", "t", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // The icon is loaded from resource id 3, which IconResourceId reads back from the recorded icon.
  HICON enabled = static_cast<HICON>(LoadImage(GetModuleHandle(nullptr), MAKEINTRESOURCE(3), IMAGE_ICON, 0, 0, 0));
  NOTIFYICONDATA nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = hwnd;
  nid.uID = 1;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = WM_APP + 0x28;
  nid.hIcon = enabled;
  // szTip is filled with no terminator; the recorded tip keeps 127 characters, the field's size
  // less the terminator.
  std::fill(std::begin(nid.szTip), std::end(nid.szTip), 'x');  // unterminated
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  // A second NIM_ADD with the same window and uID fails.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid)) << "the icon exists already";

  auto icons = sim::TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tip, std::string(127, 'x'));
  // The recorded icon is a number, and HandleFromNumber turns it back into an HICON.
  EXPECT_EQ(sim::IconResourceId(HandleFromNumber<HICON>(icons[0].icon)), 3);

  // With only NIF_TIP set, NIM_MODIFY changes the tip and leaves the callback message as it was.
  nid.uFlags = NIF_TIP;
  std::snprintf(nid.szTip, sizeof nid.szTip, "Override Project: Alpha");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
  icons = sim::TrayIcons();
  EXPECT_EQ(icons[0].tip, "Override Project: Alpha");
  EXPECT_EQ(icons[0].callback_message, static_cast<UINT>(WM_APP + 0x28)) << "untouched without NIF_MESSAGE";

  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
  // After the delete there is no icon left to modify.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &nid));
  EXPECT_TRUE(sim::TrayIcons().empty());
}

// Parameters reach the program as words, never through a shell, whatever
// characters they hold.
TEST(DesktopShell, ProgramStartsWithArgumentVector) {
  sim::TempDesktop desktop;
  const std::string out = desktop.root() + "/args.txt";
  const std::string program = desktop.root() + "/tnetcfg";
  {
    std::ofstream script(program);
    // The script writes each argument on its own line to a temporary file and then renames it, so
    // the reader never sees a partly written file.
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << out << ".tmp && mv " << out << ".tmp " << out << "\n";
  }
  ::chmod(program.c_str(), 0700);

  // The file is named with ".exe" appended, yet the script without that suffix runs; the parameter
  // string splits at spaces into three words, and the semicolon and the $( ) pass through as plain
  // text.
  HINSTANCE r = ShellExecute(nullptr, "open", (program + ".exe").c_str(), "a;b $(touch_x) c", "C:\\", SW_SHOWNORMAL);
  // As with ShellExecute, a result above 32 means success.
  EXPECT_GT(NumberFromHandle(r), 32u);
  std::string got;
  // The script runs on its own, so the file is polled up to 5000 times, one millisecond apart;
  // reading up to '\0' takes the whole file.
  for (int i = 0; i < 5000 && got.empty(); ++i) {
    std::ifstream in(out);
    std::getline(in, got, '\0');
    if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(got, "a;b\n$(touch_x)\nc\n");

  auto calls = sim::ShellCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, "open");
  EXPECT_EQ(calls[0].file, program + ".exe");
  EXPECT_EQ(calls[0].directory, "C:\\");
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
}

// With both variables unset, a call is recorded and not run: the URL and msiexec succeed, while a
// program path that does not exist fails.
TEST(DesktopShell, WithoutOpenerCallsAreOnlyRecorded) {
  sim::TempDesktop desktop;
  ::unsetenv("TALLYVANE_OPENER");
  ::unsetenv("TALLYVANE_MSIEXEC");
  struct Case {
    const char* file;
    const char* params;
    bool ok;
  };
  const Case cases[] = {
      {"https://tallynet.example/data/", nullptr, true},
      {"msiexec", " /x {11111111-2222-3333-4444-555555555555}", true},
      {"/no/such/folder/tlwatch.exe", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HINSTANCE r = ShellExecute(nullptr, "open", c.file, c.params, "C:\\", SW_SHOWNORMAL);
    EXPECT_EQ(NumberFromHandle(r) > 32, c.ok);
  }
  auto calls = sim::ShellCalls();
  ASSERT_EQ(calls.size(), 3u);
  // Parameters are recorded exactly as passed, leading space included.
  EXPECT_EQ(calls[1].parameters, " /x {11111111-2222-3333-4444-555555555555}");
}

// A program that others could have written is not started, the installer
// service (msiexec) as little as any other; once only its owner can write
// it, the same call starts it.
TEST(DesktopShell, ProgramOthersCanWriteIsNotStarted) {
  sim::TempDesktop desktop;
  ::unsetenv("TALLYVANE_OPENER");
  // The system-programs folder is created, because the third case writes its program there.
  const std::string programs = SystemProgramsFolder();
  std::filesystem::create_directories(programs);
  struct Case {
    const char* what;
    const char* file;  // empty: the program's own path
    std::string program;
    std::function<void()> configure;
  } cases[] = {
      {"a program by its path", "", desktop.root() + "/tnetcfg", [] { ::unsetenv("TALLYVANE_MSIEXEC"); }},
      {"msiexec named by $TALLYVANE_MSIEXEC", "msiexec", desktop.root() + "/recorder",
       [&] { ::setenv("TALLYVANE_MSIEXEC", (desktop.root() + "/recorder").c_str(), 1); }},
      {"msiexec in the system-programs folder", "msiexec.exe", programs + "/msiexec",
       [] { ::unsetenv("TALLYVANE_MSIEXEC"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.configure();
    const std::string started = c.program + ".started";
    // The script only creates the .started marker, which shows that the program ran.
    std::ofstream(c.program) << "#!/bin/sh\ntouch " << started << "\n";
    const std::string file = *c.file != '\0' ? c.file : c.program;

    ::chmod(c.program.c_str(), 0777);
    // Mode 0777 lets group and others write the program, so the call returns SE_ERR_ACCESSDENIED
    // and sets ERROR_ACCESS_DENIED.
    EXPECT_EQ(NumberFromHandle(ShellExecute(nullptr, "open", file.c_str(), "/x", "C:\\", SW_SHOWNORMAL)),
              static_cast<uintptr_t>(SE_ERR_ACCESSDENIED));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    ::chmod(c.program.c_str(), 0755);
    // Under 0755 only the owner can write, so the same call starts the program and the loop below
    // waits for its marker.
    EXPECT_GT(NumberFromHandle(ShellExecute(nullptr, "open", file.c_str(), "/x", "C:\\", SW_SHOWNORMAL)), 32u);
    while (!std::filesystem::exists(started)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The marker and the program are removed so that the next case starts without them.
    std::filesystem::remove(started);
    std::filesystem::remove(c.program);
  }
  ::unsetenv("TALLYVANE_MSIEXEC");
}

}  // namespace
