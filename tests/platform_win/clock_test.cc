#include "platform/win/clock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace platform::win::clock {
namespace {

constexpr int64_t kSecond = 1000000;

class ClockTest : public ::testing::Test {
 protected:
  ~ClockTest() override { UseReal(); }
};

TEST_F(ClockTest, ManualClockStandsStillUntilMoved) {
  UseManual(1000 * kSecond);
  EXPECT_EQ(NowMicros(), 1000 * kSecond);
  Advance(5 * kSecond);
  EXPECT_EQ(Time(), 1005);
  Set(10 * kSecond);  // back is allowed
  EXPECT_EQ(Time(), 10);
}

TEST_F(ClockTest, ManualSleepReturnsOnceAnotherThreadMovesTheClock) {
  UseManual(0);
  std::thread mover([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Advance(60 * kSecond);
  });
  SleepMicros(60 * kSecond);
  EXPECT_GE(NowMicros(), 60 * kSecond);
  mover.join();
}

TEST_F(ClockTest, WaitUntilSeesReadinessBeforeTheDeadline) {
  UseManual(0);
  std::mutex mu;
  std::condition_variable cv;
  bool ready = false;
  std::thread setter([&] {
    std::lock_guard<std::mutex> g(mu);
    ready = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(mu);
  EXPECT_TRUE(WaitUntil(lock, cv, 3600 * kSecond, [&] { return ready; }));
  lock.unlock();
  setter.join();
}

TEST_F(ClockTest, FileClockIsSharedThroughTheFile) {
  auto path = std::filesystem::temp_directory_path() / ("tv-clock-" + std::to_string(::getpid()));
  ASSERT_TRUE(WriteClockFile(path.string(), 42 * kSecond));
  UseFile(path.string());
  EXPECT_EQ(Time(), 42);
  Advance(kSecond);
  EXPECT_EQ(Time(), 43);
  std::filesystem::remove(path);
}

// A program reads its clock file at every look at the time: a FIFO there
// would hold it at the first look for good, and a folder would leave it on
// the real clock without a word. Either is refused at the start, naming it.
TEST_F(ClockTest, AClockFileThatIsNotARegularFileIsRefusedAtTheStart) {
  const auto path = std::filesystem::temp_directory_path() / ("tv-clock-kind-" + std::to_string(::getpid()));
  const char* outer = std::getenv("TALLYVANE_CLOCK");
  const std::string kept = outer != nullptr ? outer : "";
  const struct {
    const char* kind;
    std::function<void()> make;
  } kCases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"folder", [&] { std::filesystem::create_directory(path); }},
  };
  for (const auto& planted : kCases) {
    SCOPED_TRACE(planted.kind);
    std::filesystem::remove_all(path);
    planted.make();
    ::setenv("TALLYVANE_CLOCK", ("file:" + path.string()).c_str(), 1);
    std::string why;
    EXPECT_FALSE(CheckClockSetting(false, &why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  }
  if (outer != nullptr) {
    ::setenv("TALLYVANE_CLOCK", kept.c_str(), 1);
  } else {
    ::unsetenv("TALLYVANE_CLOCK");
  }
  std::filesystem::remove_all(path);
}

// Elapsed time, which timers and sleeps count, goes on with every forward
// move and stands still through a set-back, in a process's own manual clock
// and in a clock file shared between processes alike.
TEST_F(ClockTest, ElapsedTimeIgnoresASetBack) {
  auto path = std::filesystem::temp_directory_path() / ("tv-clock-elapsed-" + std::to_string(::getpid()));
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "file" : "manual");
    if (shared) {
      ASSERT_TRUE(WriteClockFile(path.string(), 1000 * kSecond));
      UseFile(path.string());
    } else {
      UseManual(1000 * kSecond);
    }
    EXPECT_EQ(ElapsedMicros(), 1000 * kSecond) << "a fresh clock has elapsed its time";
    Advance(5 * kSecond);
    EXPECT_EQ(ElapsedMicros(), 1005 * kSecond);
    Set(400 * kSecond);  // ten minutes back
    EXPECT_EQ(Time(), 400);
    EXPECT_EQ(ElapsedMicros(), 1005 * kSecond);
    Advance(2 * kSecond);
    EXPECT_EQ(ElapsedMicros(), 1007 * kSecond);
    Set(2000 * kSecond);
    EXPECT_EQ(ElapsedMicros(), 2605 * kSecond);
  }
  std::filesystem::remove(path);
}

TEST_F(ClockTest, ScaledClockRunsFaster) {
  UseScaled(1000.0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(NowMicros(), 4 * kSecond);
}

}  // namespace
}  // namespace platform::win::clock
