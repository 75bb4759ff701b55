// What can stand at the place of a file the system reads, instead of the
// file: a FIFO (which blocks a plain open until a writer comes), a link to a
// FIFO, a folder, and a link to /dev/zero (which never ends). Each reader is
// tried against every one of them: it must neither hang nor read without
// end, and must refuse with the path and the reason.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace testing_support {

enum class HostileInput { kFifo, kLinkToFifo, kFolder, kLinkToDevZero };

inline constexpr HostileInput kEveryHostileInput[] = {HostileInput::kFifo, HostileInput::kLinkToFifo,
                                                      HostileInput::kFolder, HostileInput::kLinkToDevZero};

inline const char* HostileInputName(HostileInput input) {
  switch (input) {
    case HostileInput::kFifo:
      return "FIFO";
    case HostileInput::kLinkToFifo:
      return "link to a FIFO";
    case HostileInput::kFolder:
      return "folder";
    case HostileInput::kLinkToDevZero:
      return "link to /dev/zero";
  }
  return "?";
}

// The reason a reader that follows links gives for it.
inline const char* HostileInputReason(HostileInput input) {
  switch (input) {
    case HostileInput::kFifo:
    case HostileInput::kLinkToFifo:
      return " is a FIFO, not a regular file";
    case HostileInput::kFolder:
      return ": Is a directory";
    case HostileInput::kLinkToDevZero:
      return " is a device, not a regular file";
  }
  return "?";
}

// Puts `input` at `path` (what was there is removed); a linked FIFO lives
// beside it.
inline void PlantHostileInput(HostileInput input, const std::string& path) {
  namespace fs = std::filesystem;
  fs::remove_all(path);
  const std::string fifo = path + ".fifo";
  fs::remove(fifo);
  switch (input) {
    case HostileInput::kFifo:
      ::mkfifo(path.c_str(), 0600);
      break;
    case HostileInput::kLinkToFifo:
      ::mkfifo(fifo.c_str(), 0600);
      fs::create_symlink(fifo, path);
      break;
    case HostileInput::kFolder:
      fs::create_directory(path);
      break;
    case HostileInput::kLinkToDevZero:
      fs::create_symlink("/dev/zero", path);
      break;
  }
}

}  // namespace testing_support
