/*
 * Checks the kernel calls of the Win32 layer on a POSIX host: mutexes that count repeated waits by
 * their owner and refuse release by others, named mutexes whose handles of one name exclude each
 * other and report abandonment, process and thread ids, folder listing and deletion, and the
 * replace flag of MoveFileExA. The named-mutex test runs under a TempSystemRoot, and the file
 * tests make and remove their own folders under the temporary directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/win/win32.h"
#include "tests/platform_win/temp_system_root.h"

namespace {

namespace fs = std::filesystem;

TEST(KernelMutexTest, IsReentrantForItsOwnerAndExcludesOthers) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(mutex, nullptr);
  // Created unowned, then taken twice by this thread: the second wait returns at once, and two
  // releases are needed before another thread can take it.
  ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);  // again, same thread

  std::atomic<DWORD> other{0};
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    // The waiter first tries to release a mutex it does not hold, which fails with
    // ERROR_NOT_OWNER, and only then blocks.
    EXPECT_FALSE(ReleaseMutex(mutex));  // not the owner
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    other = WaitForSingleObject(mutex, INFINITE);
    EXPECT_TRUE(released.load());
    ReleaseMutex(mutex);
  });
  EXPECT_TRUE(ReleaseMutex(mutex));
  // The pause gives the waiter time to block, so the check below would catch it taking the mutex
  // early.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(other.load(), 0u);  // one wait is still held
  // Set before the last release, so the waiter seeing true proves it got the mutex only after that
  // release.
  released = true;
  EXPECT_TRUE(ReleaseMutex(mutex));
  waiter.join();
  EXPECT_EQ(other.load(), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(mutex));
  // A second close of the same handle fails, and a wait on a closed handle gives WAIT_FAILED
  // instead of blocking.
  EXPECT_FALSE(CloseHandle(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
}

// Two handles of one name stand for two processes: each holds its own lock
// on the name's file, as every process does.
TEST(KernelMutexTest, NamedMutexIsSharedAndLeftAbandonedByAHolderThatEnds) {
  platform::win::testing::TempSystemRoot root;
  const char kName[] = "Local\\Tracker writer";
  HANDLE first = CreateMutexA(nullptr, FALSE, kName);
  HANDLE second = CreateMutexA(nullptr, FALSE, kName);
  HANDLE unrelated = CreateMutexA(nullptr, FALSE, "Local\\Another");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // A zero timeout polls: the second handle of the same name is refused while the first holds it,
  // and another name is not affected.
  ASSERT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(unrelated, 0), WAIT_OBJECT_0);

  std::atomic<DWORD> got{0};
  std::thread waiter([&] {
    got = WaitForSingleObject(second, INFINITE);
    ReleaseMutex(second);
  });
  EXPECT_TRUE(ReleaseMutex(first));
  waiter.join();
  EXPECT_EQ(got.load(), WAIT_OBJECT_0);

  // A holder that ends without releasing (its handle goes with its process).
  ASSERT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  // Closing a held handle leaves the mutex abandoned: the next waiter gets it with WAIT_ABANDONED
  // and owns it, as the following ReleaseMutex succeeding shows.
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0) << "a released mutex is not abandoned";
  EXPECT_TRUE(ReleaseMutex(second));

  // Creating a named mutex already owned is refused with ERROR_INVALID_PARAMETER, and a name one
  // longer than MAX_PATH with ERROR_FILENAME_EXCED_RANGE.
  EXPECT_EQ(CreateMutexA(nullptr, TRUE, kName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, std::string(MAX_PATH + 1, 'n').c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  CloseHandle(second);
  CloseHandle(unrelated);
}

TEST(KernelProcessTest, NumbersOfProcessAndThread) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
  DWORD main = GetCurrentThreadId();
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(main, other);
}

TEST(FindFileTest, ListsTheFolderAndDeletesFilesButNotFolders) {
  // The process id in the folder name keeps test runs in parallel from sharing a folder.
  fs::path folder = fs::temp_directory_path() / ("tv-find-" + std::to_string(::getpid()));
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "a.out") << "x";
  std::ofstream(folder / "b.txt") << "x";
  std::set<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((folder.string() + "/*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    names.insert(data.cFileName);
    if (std::string(data.cFileName) == "sub") {
      EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    }
  } while (FindNextFileA(search, &data));
  // The loop ends when FindNextFileA fails; the error then says the listing ran out rather than
  // broke.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  // The "*" pattern lists the "." and ".." entries too.
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "a.out", "b.txt", "sub"}));

  EXPECT_EQ(FindFirstFileA((folder.string() + "/*.none").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_TRUE(DeleteFileA((folder / "a.out").c_str()));
  EXPECT_FALSE(DeleteFileA((folder / "a.out").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileA((folder / "sub").c_str()));
  EXPECT_TRUE(fs::exists(folder / "sub"));
  fs::remove_all(folder);
}

TEST(KernelFiles, MoveFileExReplacesOnlyWhenAsked) {
  const fs::path folder = fs::temp_directory_path() / ("tv_move_" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(folder);
  auto write = [&](const char* name, const char* text) { std::ofstream(folder / name) << text; };
  auto read = [&](const char* name) {
    std::ifstream in(folder / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string a = (folder / "a.tmp").string(), b = (folder / "b.out").string();
  write("a.tmp", "new");
  write("b.out", "old");

  // Without MOVEFILE_REPLACE_EXISTING an existing target is kept and the move refused; the flag
  // value 0x2 is refused outright.
  EXPECT_FALSE(MoveFileExA(a.c_str(), b.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(read("b.out"), "old");
  EXPECT_FALSE(MoveFileExA(a.c_str(), b.c_str(), 0x2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  EXPECT_TRUE(MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(read("b.out"), "new");
  EXPECT_FALSE(fs::exists(folder / "a.tmp"));
  // The source went with the first move, so repeating it finds nothing.
  EXPECT_FALSE(MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  const std::string c = (folder / "c.out").string();
  EXPECT_TRUE(MoveFileExA(b.c_str(), c.c_str(), 0));
  EXPECT_EQ(read("c.out"), "new");
  fs::remove_all(folder);
}

}  // namespace
