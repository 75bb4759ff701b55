// Reading the lines of a text file through one small buffer, so that a day's
// file of any size costs the same few pages of memory.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string_view>

#include "common/version.h"

TV_VERSION_RECORD(line_reader_h)

// Large enough that a file takes few reads, small enough to stay in cache.
constexpr size_t kLineBufferSize = 1 << 16;

// Hands each line from the stream's position to its end to `take`, in file
// order and without its line feed (a '\r' before it stays). A last line
// without its line feed is handed too when takeUnterminatedLine (the file is
// complete), else left unread. The view lives until `take` returns. A line
// longer than the buffer grows it.
// Returns the bytes of the lines handed, their line feeds included: a caller
// following a growing file seeks there to read the rest later. The stream is
// left at its end with eof and fail set.
std::streamoff forEachLine(std::istream& stream, bool takeUnterminatedLine,
                           const std::function<void(std::string_view)>& take, size_t bufferSize = kLineBufferSize);
