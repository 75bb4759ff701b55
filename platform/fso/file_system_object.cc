#include "platform/fso/file_system_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/fso/fso_error.h"
#include "platform/office/automation_error.h"
#include "platform/win/system_root.h"

namespace platform::fso {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<TextStream> OpenStream(const std::string& path, int flags, const char* stdio_mode,
                                       TextStream::Direction direction) {
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) RaiseFromErrno(errno, "Opening a text file", path);
  std::FILE* file = fdopen(fd, stdio_mode);
  if (!file) {
    int err = errno;
    close(fd);
    RaiseFromErrno(err, "Opening a text file", path);
  }
  return std::make_shared<TextStream>(file, direction, path);
}

// Appending goes only to a regular file: never through a link planted at
// the file's place, never into a FIFO or device (opened without blocking,
// so a FIFO with no reader cannot hang the caller). A new file is the
// user's alone.
std::shared_ptr<TextStream> OpenAppendStream(const std::string& path, int create_flag) {
  // Read access too, so that the stream can tell how the file ends; a file
  // its owner may only write is appended to all the same.
  const int flags = O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | create_flag;
  int fd = open(path.c_str(), O_RDWR | flags, 0600);
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_WRONLY | flags, 0600);
  // A link (ELOOP), a FIFO without a reader (ENXIO) or a folder (EISDIR)
  // at the path is refused like any file the user may not write.
  if (fd < 0) {
    RaiseFromErrno(errno == ELOOP || errno == ENXIO || errno == EISDIR ? EACCES : errno, "Opening a text file", path);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    RaiseFromErrno(EACCES, "Opening a text file (not a regular file)", path);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_shared<TextStream>(fd, path);
}

}  // namespace

std::string FileSystemObject::BuildPath(const std::string& folder, const std::string& name) const {
  if (folder.empty()) return name;
  if (folder.back() == '/' || (!name.empty() && name.front() == '/')) return folder + name;
  return folder + "/" + name;
}

std::shared_ptr<Folder> FileSystemObject::GetSpecialFolder(int which) const {
  if (which != TemporaryFolder) {
    Raise(office::kErrInvalidCall, "Only the temporary folder (2) exists here; asked for",
          std::to_string(which));
  }
  return std::make_shared<Folder>(platform::win::UserTempFolder());
}

bool FileSystemObject::FolderExists(const std::string& path) const {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::shared_ptr<Folder> FileSystemObject::CreateFolder(const std::string& path) const {
  if (mkdir(path.c_str(), 0777) != 0) RaiseFromErrno(errno, "Creating a folder", path);
  return std::make_shared<Folder>(path);
}

std::shared_ptr<Folder> FileSystemObject::GetFolder(const std::string& path) const {
  if (!FolderExists(path)) Raise(office::kErrPathNotFound, "Path not found", path);
  return std::make_shared<Folder>(path);
}

bool FileSystemObject::FileExists(const std::string& path) const {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::shared_ptr<File> FileSystemObject::GetFile(const std::string& path) const {
  if (!FileExists(path)) Raise(office::kErrFileNotFound, "File not found", path);
  return std::make_shared<File>(path);
}

void FileSystemObject::DeleteFile(const std::string& path, bool force) const {
  File(path).Delete(force);
}

void FileSystemObject::MoveFile(const std::string& source, const std::string& destination) const {
  File(source).Move(destination);
}

void FileSystemObject::CopyFile(const std::string& source, const std::string& destination,
                                bool overwrite) const {
  File(source).Copy(destination, overwrite);
}

std::shared_ptr<TextStream> FileSystemObject::OpenTextFile(const std::string& path, int mode,
                                                           bool create, int format) const {
  if (format != TristateFalse && format != TristateUseDefault) {
    Raise(office::kErrInvalidCall, "Only system-encoded text files are supported", path);
  }
  const int create_flag = create ? O_CREAT : 0;
  switch (mode) {
    case ForReading:
      return OpenStream(path, O_RDONLY | create_flag, "r", TextStream::Direction::kRead);
    case ForWriting:
      return OpenStream(path, O_WRONLY | O_TRUNC | create_flag, "w", TextStream::Direction::kWrite);
    case ForAppending:
      return OpenAppendStream(path, create_flag);
    default:
      Raise(office::kErrInvalidCall, "Unknown text file mode " + std::to_string(mode) + " for", path);
  }
}

std::shared_ptr<TextStream> FileSystemObject::CreateTextFile(const std::string& path,
                                                             bool overwrite) const {
  const int flags = O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_EXCL);
  return OpenStream(path, flags, "w", TextStream::Direction::kWrite);
}

}  // namespace platform::fso
