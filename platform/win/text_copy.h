// The one bounded copy of a text into a caller's character buffer, as the
// Win32 calls that fill buffers do it.
#pragma once

#include <cstddef>
#include <string>

namespace platform::win {

// Copies at most capacity - 1 characters of `text` to `out` and terminates
// it; returns the number copied. Copies nothing for a capacity of 0.
size_t CopyBounded(const std::string& text, char* out, size_t capacity);

}  // namespace platform::win
