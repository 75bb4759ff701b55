/*
 * Puts one stream interface over either a stdio FILE, for reading or writing, or a WritableFile,
 * for appending. Read and write calls reach file_ only through Open, which checks the stream's
 * direction and whether it was closed. Append calls reach append_ through OpenAppend instead.
 * Every write first consults the process-wide test write fault. Close releases whichever handle is
 * held and clears file_, so later reads or writes raise.
 */
#include "platform/fso/text_stream.h"

#include <stdio.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/fso/fso_error.h"
#include "platform/fso/write_faults.h"
#include "platform/office/automation_error.h"
#include "platform/win/write_faults.h"

namespace platform::fso {

TextStream::TextStream(std::FILE* file, Direction direction, std::string path)
    : file_(file), direction_(direction), path_(std::move(path)) {}

TextStream::TextStream(platform::win::WritableFile file)
    : append_(std::move(file)), direction_(Direction::kAppend), path_(append_.Path()) {}

TextStream::~TextStream() {
  if (file_) std::fclose(file_);
}

platform::win::WritableFile& TextStream::OpenAppend() {
  if (!append_.IsOpen()) Raise(office::kErrObjectRequired, "Text stream used after Close", path_);
  return append_;
}

// The checks run in this order. An append stream always gets Bad file mode, since its file_ is
// never set. A closed read or write stream gets the Close error before its direction is checked.
std::FILE* TextStream::Open(Direction needed) {
  if (direction_ == Direction::kAppend) Raise(office::kErrBadFileMode, "Bad file mode", path_);
  if (!file_) Raise(office::kErrObjectRequired, "Text stream used after Close", path_);
  if (direction_ != needed) Raise(office::kErrBadFileMode, "Bad file mode", path_);
  return file_;
}

// Peeks one byte and pushes it back with ungetc, so the next read still sees it. A read error also
// counts as the end here.
bool TextStream::AtEndOfStream() {
  std::FILE* f = Open(Direction::kRead);
  int c = std::fgetc(f);
  if (c == EOF) return true;
  std::ungetc(c, f);
  return false;
}

std::string TextStream::ReadLine() {
  if (AtEndOfStream()) Raise(office::kErrInputPastEnd, "Input past end of file", path_);
  // The line in one read of the stream's buffer, its NUL bytes with it.
  char* read = nullptr;
  size_t capacity = 0;
  // getline allocates the buffer, and held frees it even when the error check below throws. At the
  // end of the file the length is -1, which leaves the line empty.
  const ssize_t length = ::getline(&read, &capacity, file_);
  const std::unique_ptr<char, decltype(&std::free)> held(read, &std::free);
  if (std::ferror(file_)) RaiseFromErrno(errno, "Reading a line", path_);
  std::string line = length > 0 ? std::string(read, static_cast<size_t>(length)) : std::string();
  // Example: "abc\r\n" gives "abc" with line_ended_ true. A final "abc" without LF gives "abc"
  // with line_ended_ false. A CR is stripped only when it ends the line.
  line_ended_ = !line.empty() && line.back() == '\n';
  if (line_ended_) line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string TextStream::ReadAll() {
  if (AtEndOfStream()) Raise(office::kErrInputPastEnd, "Input past end of file", path_);
  std::string text;
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
  if (std::ferror(file_)) RaiseFromErrno(errno, "Reading a file", path_);
  return text;
}

void TextStream::Write(const std::string& text) {
  // The test fault applies only to write and append streams. A read stream goes on to Open, which
  // raises Bad file mode.
  if (const int fault = CurrentWriteFault(); fault != 0 && direction_ != Direction::kRead) {
    RaiseFromErrno(fault, "Writing", path_);
  }
  if (direction_ == Direction::kAppend) {
    if (!OpenAppend().WriteOnce(text)) RaiseFromErrno(errno, "Writing", path_);
    return;
  }
  std::FILE* f = Open(Direction::kWrite);
  platform::win::WriteStep step("Write");
  // Refused is checked first, so a refused step never reaches fwrite. A short fwrite raises with
  // errno.
  if (step.Refused() || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    RaiseFromErrno(errno, "Writing", path_);
  }
}

void TextStream::WriteLine(const std::string& text) {
  // An appended line goes out in one write, so that a reader never sees
  // half of it; a file of our own takes it without a copy.
  if (direction_ == Direction::kAppend) {
    Write(text + "\r\n");
    return;
  }
  Write(text);
  Write("\r\n");
}

bool TextStream::EndsWithLineEnd() {
  std::optional<bool> ends = OpenAppend().EndsWithLineEnd();
  if (!ends) RaiseFromErrno(errno, "Reading the last byte", path_);
  return *ends;
}

void TextStream::Close() {
  // The append handle is closed first. std::exchange clears file_ before fclose, so even a failed
  // close leaves the stream closed, and a second Close returns at the next check.
  if (append_.IsOpen() && !append_.Close()) RaiseFromErrno(errno, "Closing", path_);
  std::FILE* f = std::exchange(file_, nullptr);
  if (!f) return;
  if (direction_ == Direction::kRead) {
    if (std::fclose(f) != 0) RaiseFromErrno(errno, "Closing", path_);
    return;
  }
  // What is still buffered goes out here: a written file's close can fail
  // as its writes can, and still lets go of the file.
  platform::win::WriteStep step("Close");
  const bool refused = step.Refused();
  // errno is taken right after Refused, because fclose may overwrite it. fclose still runs when
  // the step was refused, so the FILE is always let go.
  const int err = errno;
  const bool closed = std::fclose(f) == 0;
  if (refused || !closed) RaiseFromErrno(refused ? err : errno, "Closing", path_);
}

}  // namespace platform::fso
