#include "platform/win/file_output_stream.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::win {

FileOutputStream::Buffer::Buffer() { setp(bytes.data(), bytes.data() + bytes.size()); }

FileOutputStream::Buffer::int_type FileOutputStream::Buffer::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

// A block is never cut where the buffer happens to fill: a batch of lines
// written at once reaches the file whole, so that neither a reader of the
// growing file nor a process killed between two writes leaves part of a
// line at its end.
std::streamsize FileOutputStream::Buffer::xsputn(const char* s, std::streamsize n) {
  if (n <= epptr() - pptr()) {
    std::memcpy(pptr(), s, static_cast<size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  std::string joined(pbase(), static_cast<size_t>(pptr() - pbase()));
  const std::string_view block = joined.empty() ? std::string_view(s, static_cast<size_t>(n))
                                                : std::string_view(joined.append(s, static_cast<size_t>(n)));
  setp(bytes.data(), bytes.data() + bytes.size());
  return WriteWhole(block) ? n : 0;
}

int FileOutputStream::Buffer::sync() {
  const std::string_view pending(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(bytes.data(), bytes.data() + bytes.size());
  if (pending.empty()) return 0;
  return WriteWhole(pending) ? 0 : -1;
}

bool FileOutputStream::Buffer::WriteWhole(std::string_view block) {
  if (!file.IsOpen()) return false;
  const int64_t before = file.Size();
  if (file.WriteAll(block)) return true;
  // Part of a block would end the file in part of a line, which a reader
  // would take for a line or pass over for good.
  const int error = errno;
  if (before >= 0) file.CutBack(before);
  errno = error;
  return false;
}

FileOutputStream::FileOutputStream() : std::ostream(&buffer_) {}

FileOutputStream::~FileOutputStream() { Close(); }

bool FileOutputStream::Open(const std::string& path, WriteStart start, NewFileMode mode, std::string* why) {
  Close();
  clear();
  if (buffer_.file.Open(path, start, mode, why)) return true;
  setstate(std::ios::failbit);
  return false;
}

void FileOutputStream::Close() {
  if (!IsOpen()) return;
  if (buffer_.pubsync() != 0) setstate(std::ios::badbit);
  if (!buffer_.file.Close()) setstate(std::ios::badbit);
}

}  // namespace platform::win
