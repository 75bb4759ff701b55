// A text file opened for reading, writing or appending. Text is UTF-8 (the
// system encoding that "ASCII"/"ANSI" files mean here); lines written end in
// CR LF, lines read may end in LF or CR LF.
//
// Failures raise AutomationError: reading past the end ("Input past end of
// file"), the wrong direction ("Bad file mode"), a write or close that the
// system refused (so no lost text goes unreported), use after Close.
#pragma once

#include <cstdio>
#include <string>

namespace platform::fso {

class TextStream {
 public:
  enum class Direction { kRead, kWrite };

  // Takes ownership of `file`; used by FileSystemObject.
  TextStream(std::FILE* file, Direction direction, std::string path);
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // The next line without its end; raises at the end of the file.
  std::string ReadLine();
  // The rest of the file; raises when nothing is left (an empty file too).
  std::string ReadAll();
  bool AtEndOfStream();

  void Write(const std::string& text);
  void WriteLine(const std::string& text = {});

  // Writes out what is buffered; raises when that fails. Harmless twice.
  void Close();

 private:
  std::FILE* Open(Direction needed);

  std::FILE* file_;
  Direction direction_;
  std::string path_;
};

}  // namespace platform::fso
