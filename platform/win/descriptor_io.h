// Whole reads and writes on a file descriptor, retrying short transfers and
// interrupted calls.
#pragma once

#include <string>
#include <string_view>

namespace platform::win {

// Appends everything up to the end of the file to *out; false (errno set) on error.
bool ReadFully(int fd, std::string* out);

// Writes all of `data`; false (errno set) on error.
bool WriteFully(int fd, std::string_view data);

// Opens the existing file `path` for writing from its start, emptied; -1
// (errno set) when it cannot. Async-signal-safe: a crash handler makes its
// report with it.
int OpenForWriting(const char* path);

}  // namespace platform::win
