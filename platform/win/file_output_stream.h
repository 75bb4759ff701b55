// An output stream into a file opened by WritableFile's rules (no link
// followed, only a regular file of the user's). What is written goes out
// at each flush and whenever the buffer fills; a block written at once that
// does not fit the buffer goes out in one write, with what was buffered
// before it. A write that could not complete (a full disk) is cut back:
// the file keeps only what went out whole before it.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/win/writable_file.h"

namespace platform::win {

class FileOutputStream : public std::ostream {
 public:
  FileOutputStream();
  ~FileOutputStream() override;

  // Opens `path` (closing what was open) and clears the stream's state.
  // False, with the reason naming the path in *why, when it may not be
  // written.
  bool Open(const std::string& path, WriteStart start, NewFileMode mode, std::string* why);
  bool IsOpen() const { return buffer_.file.IsOpen(); }
  // Writes out what is buffered and closes the file.
  void Close();

 private:
  struct Buffer : std::streambuf {
    Buffer();
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
    // Writes `block` whole, or leaves the file as it was.
    bool WriteWhole(std::string_view block);

    WritableFile file;
    std::array<char, 65536> bytes;
  };

  Buffer buffer_;
};

}  // namespace platform::win
