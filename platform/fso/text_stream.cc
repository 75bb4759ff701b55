#include "platform/fso/text_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fso/fso_error.h"
#include "platform/office/automation_error.h"

namespace platform::fso {

TextStream::TextStream(std::FILE* file, Direction direction, std::string path)
    : file_(file), direction_(direction), path_(std::move(path)) {}

TextStream::TextStream(int fd, std::string path)
    : fd_(fd), direction_(Direction::kAppend), path_(std::move(path)) {}

TextStream::~TextStream() {
  if (file_) std::fclose(file_);
  if (fd_ >= 0) ::close(fd_);
}

int TextStream::OpenAppend() {
  if (fd_ < 0) Raise(office::kErrObjectRequired, "Text stream used after Close", path_);
  return fd_;
}

std::FILE* TextStream::Open(Direction needed) {
  if (direction_ == Direction::kAppend) Raise(office::kErrBadFileMode, "Bad file mode", path_);
  if (!file_) Raise(office::kErrObjectRequired, "Text stream used after Close", path_);
  if (direction_ != needed) Raise(office::kErrBadFileMode, "Bad file mode", path_);
  return file_;
}

bool TextStream::AtEndOfStream() {
  std::FILE* f = Open(Direction::kRead);
  int c = std::fgetc(f);
  if (c == EOF) return true;
  std::ungetc(c, f);
  return false;
}

std::string TextStream::ReadLine() {
  if (AtEndOfStream()) Raise(office::kErrInputPastEnd, "Input past end of file", path_);
  std::string line;
  for (int c = std::fgetc(file_); c != EOF && c != '\n'; c = std::fgetc(file_)) {
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(file_)) RaiseFromErrno(errno, "Reading a line", path_);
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
  if (direction_ == Direction::kAppend) {
    int fd = OpenAppend();
    ssize_t written;
    do {
      written = ::write(fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) RaiseFromErrno(errno, "Writing", path_);
    // A second write for the rest could land after another writer's line.
    if (static_cast<size_t>(written) != text.size()) RaiseFromErrno(ENOSPC, "Writing (short)", path_);
    return;
  }
  std::FILE* f = Open(Direction::kWrite);
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    RaiseFromErrno(errno, "Writing", path_);
  }
}

void TextStream::WriteLine(const std::string& text) { Write(text + "\r\n"); }

bool TextStream::EndsWithLineEnd() {
  int fd = OpenAppend();
  struct stat st {};
  if (::fstat(fd, &st) != 0) RaiseFromErrno(errno, "Reading the file's size", path_);
  if (st.st_size == 0) return true;
  char last = 0;
  if (::pread(fd, &last, 1, st.st_size - 1) != 1) RaiseFromErrno(errno, "Reading the last byte", path_);
  return last == '\n';
}

void TextStream::Close() {
  if (int fd = std::exchange(fd_, -1); fd >= 0 && ::close(fd) != 0) RaiseFromErrno(errno, "Closing", path_);
  std::FILE* f = std::exchange(file_, nullptr);
  if (f && std::fclose(f) != 0) RaiseFromErrno(errno, "Closing", path_);
}

}  // namespace platform::fso
