// A text file opened for reading, writing or appending. Text is UTF-8 (the
// system encoding that "ASCII"/"ANSI" files mean here); lines written end in
// CR LF, lines read may end in LF or CR LF.
//
// An append stream is unbuffered: each Write or WriteLine goes to the end of
// the file as one system write, so a line is never split between writers
// and a reader never sees half of it unless the system itself wrote short,
// which raises.
//
// Failures raise AutomationError: reading past the end ("Input past end of
// file"), the wrong direction ("Bad file mode"), a write or close that the
// system refused (so no lost text goes unreported), use after Close.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win/writable_file.h"

namespace platform::fso {

class TextStream {
 public:
  enum class Direction { kRead, kWrite, kAppend };

  // Takes ownership of `file`; used by FileSystemObject.
  TextStream(std::FILE* file, Direction direction, std::string path);
  // An append stream over `file`, opened for appending.
  explicit TextStream(platform::win::WritableFile file);
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // The next line without its end; raises at the end of the file.
  std::string ReadLine();
  // Whether the line ReadLine gave last ended with a line end: a file
  // still being written may end in part of a line.
  bool LineEnded() const { return line_ended_; }
  // The rest of the file; raises when nothing is left (an empty file too).
  std::string ReadAll();
  bool AtEndOfStream();

  void Write(const std::string& text);
  void WriteLine(const std::string& text = {});

  // Append streams: whether the file is empty or its last byte is LF, so
  // that a caller can end a torn last line before adding its own. Raises
  // for a file whose owner may only write it.
  bool EndsWithLineEnd();

  // Writes out what is buffered; raises when that fails. Harmless twice.
  void Close();

 private:
  std::FILE* Open(Direction needed);
  platform::win::WritableFile& OpenAppend();

  std::FILE* file_ = nullptr;
  platform::win::WritableFile append_;
  Direction direction_;
  std::string path_;
  bool line_ended_ = false;
};

}  // namespace platform::fso
