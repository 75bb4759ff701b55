/*
 * Splits a stream into lines through one buffer that is refilled in place. Each read appends after
 * the bytes of a still unfinished line, and complete lines are handed out as views into the
 * buffer. The unfinished tail is then moved to the front before the next read.
 */
#include "common/line_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

TV_VERSION_RECORD(line_reader_cc)

std::streamoff forEachLine(std::istream& stream, bool takeUnterminatedLine,
                           const std::function<void(std::string_view)>& take, size_t bufferSize) {
  size_t capacity = std::max<size_t>(bufferSize, 1);
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  size_t held = 0;  // the start of a line whose line feed is not read yet
  std::streamoff handed = 0;
  for (;;) {
    // The buffer holds nothing but one unfinished line, so it doubles; the held bytes are copied
    // across rather than read again.
    if (held == capacity) {
      auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(larger.get(), buffer.get(), held);
      buffer = std::move(larger);
      capacity *= 2;
    }
    stream.read(buffer.get() + held, static_cast<std::streamsize>(capacity - held));
    const size_t read = static_cast<size_t>(stream.gcount());
    if (read == 0) break;
    // Only the new bytes can hold a line feed.
    const char* lineStart = buffer.get();
    const char* end = buffer.get() + held + read;
    const char* at = buffer.get() + held;
    while (const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) {
      take(std::string_view(lineStart, static_cast<size_t>(lf - lineStart)));
      lineStart = at = lf + 1;
    }
    // Example: with capacity 8, a first read of "ab\ncd" (5 bytes) hands out "ab", so taken is 3
    // and handed becomes 3, and "cd" (held 2) moves to the front.
    const size_t taken = static_cast<size_t>(lineStart - buffer.get());
    handed += static_cast<std::streamoff>(taken);
    held += read - taken;
    std::memmove(buffer.get(), lineStart, held);
  }
  if (takeUnterminatedLine && held > 0) {
    take(std::string_view(buffer.get(), held));
    handed += static_cast<std::streamoff>(held);
  }
  return handed;
}
