// The one way the system opens a file that it reads from outside: a hive, a
// day's slot or e-mail record file, a key file, a script.
//
// - It is opened without blocking, so that a FIFO at the path cannot hang
//   the reader.
// - Only a regular file is read, or a pipe the caller was handed (standard
//   input, a shell's <(command)): a FIFO made at a path, a device such as
//   /dev/zero, a socket and a folder are refused.
// - Where the rules say so, a link at the path is refused (even one whose
//   target is missing), and so is a file of another user's.
//
// A refusal carries a text naming the path and the reason, with errno set
// (EACCES for a refused kind of file).
#pragma once

#include <fstream>
#include <string>

namespace platform::win {

struct ReadRules {
  bool refuse_link = false;  // the path itself must not be a symbolic link
  bool own_only = false;     // the file must be the user's
};

// A descriptor open for reading, or -1 with errno and the reason in *why.
int OpenForReading(const std::string& path, const ReadRules& rules, std::string* why);

// Appends the whole file at `path` to *out; false with errno and the reason
// in *why when it is refused or cannot be read.
bool ReadWholeFile(const std::string& path, const ReadRules& rules, std::string* out, std::string* why);

// Opens `stream` for reading in byte mode on the file at `path` under the
// default rules; false, the stream closed, with the reason in *why.
bool OpenReadStream(std::ifstream& stream, const std::string& path, std::string* why);

}  // namespace platform::win
