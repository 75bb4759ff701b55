/*
 * Tests turning Unix seconds into automation dates in the local time zone, with the time of day as
 * the fraction of a day, and the file dates built on that. TimeZone pins TZ per case so local
 * dates are known. A creation date recorded by SetDateCreated is found under any spelling of the
 * path, follows the file through Move and ends with Delete.
 */
#include "platform/fso/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/fso/file_system_object.h"
#include "tests/platform_fso/temp_folder.h"
#include "tests/platform_office/expect_error.h"

namespace platform::fso {
namespace {

// Pins the time zone for one test, so that local dates are known.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv("TZ", tz, 1);
    // tzset makes the C library reread TZ now, so local-time conversions use the new zone at once.
    tzset();
  }
  ~TimeZone() {
    had_ ? setenv("TZ", saved_.c_str(), 1) : unsetenv("TZ");
    tzset();
  }

 private:
  bool had_;
  std::string saved_;
};

TEST(FileTimesTest, UnixTimesBecomeLocalAutomationDates) {
  struct Case {
    const char* tz;
    int64_t seconds;
    double date;
  } cases[] = {
      {"UTC0", 0, 25569.0},                    // 1 January 1970
      {"UTC0", 1230984000, 39816.5},           // 3 January 2009, noon
      {"XST5", 0, 25568.0 + 19.0 / 24.0},      // five hours west: 31 December 1969, 19:00
      {"XST-1", 1230980400, 39816.5},          // one hour east of 11:00 UTC
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.seconds));
    TimeZone zone(c.tz);
    // In XST5, five hours west, second 0 is 19:00 on the day before, so 25568 + 19/24, about
    // 25568.79.
    EXPECT_DOUBLE_EQ(DateFromUnixTime(c.seconds), c.date);
  }
}

TEST(FileTimesTest, LastModifiedFollowsTheFile) {
  TimeZone zone("UTC0");
  TempFolder dir;
  const auto path = dir.Write("f", "x");
  // Access and modification times are both set to the noon case's second, so DateLastModified in
  // UTC0 is 39816.5.
  const struct timespec times[2] = {{1230984000, 0}, {1230984000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_DOUBLE_EQ(FileSystemObject().GetFile(path)->DateLastModified(), 39816.5);
}

TEST(FileTimesTest, ARecordedCreationDateFollowsMoveAndEndsWithDelete) {
  TempFolder dir;
  FileSystemObject fso;
  const auto path = dir.Write("tracker_20090103.out", "x");
  const double born = fso.GetFile(path)->DateCreated();
  SetDateCreated(dir.path() + "/./tracker_20090103.out", 39816.0);  // any spelling of the path
  EXPECT_DOUBLE_EQ(fso.GetFolder(dir.path())->Files().Item("tracker_20090103.out")->DateCreated(),
                   39816.0);

  auto file = fso.GetFile(path);
  file->Move(dir / "moved.out");
  EXPECT_DOUBLE_EQ(file->DateCreated(), 39816.0);
  file->Delete();
  EXPECT_EQ(office::ErrorNumberOf([&] { file->DateCreated(); }), office::kErrFileNotFound);

  // A new file at the old place starts with its own date again.
  dir.Write("moved.out", "y");
  EXPECT_GE(fso.GetFile(dir / "moved.out")->DateCreated(), born);
  // Recorded dates outlive this test's objects, so they are cleared for later tests.
  ClearRecordedDatesCreated();
}

}  // namespace
}  // namespace platform::fso
