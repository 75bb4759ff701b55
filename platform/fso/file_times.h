// A file's creation and modification dates as Automation dates.
//
// Linux records a birth time on most file systems but offers no way to set
// one, and some file systems do not record it. So DateCreated is, in order:
// a date recorded through SetDateCreated (tests and the host script age
// files this way), the birth time from statx, the modification time.
// Recorded dates are kept per path in this process; Delete and Move of the
// file objects drop or carry them as the file itself goes.
#pragma once

#include <cstdint>
#include <string>

namespace platform::fso {

// A file-system time (seconds and nanoseconds since the Unix epoch) as a
// local Automation date.
double DateFromUnixTime(int64_t seconds, int64_t nanoseconds = 0);

// REQUIRES: the path names an existing file or folder; raises otherwise.
double DateCreatedOf(const std::string& path);
double DateLastModifiedOf(const std::string& path);

// Harness: record `date` as the creation date of `path`.
void SetDateCreated(const std::string& path, double date);
void ClearRecordedDatesCreated();

// Bookkeeping of the file objects when a file is deleted or moved.
void ForgetDateCreated(const std::string& path);
void MoveDateCreated(const std::string& from, const std::string& to);

}  // namespace platform::fso
