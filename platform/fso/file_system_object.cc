/*
 * Implements the scripting file-system object: path joining, the temporary folder, existence
 * checks, file calls handed to File, and text streams. Text files are opened through the
 * platform's readable and writable file helpers under their rules, then handed to TextStream.
 * Failures raise AutomationError through Raise and RaiseFromErrno.
 */
#include "platform/fso/file_system_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/fso/fso_error.h"
#include "platform/office/automation_error.h"
#include "platform/win/readable_file.h"
#include "platform/win/system_root.h"
#include "platform/win/writable_file.h"

namespace platform::fso {
namespace {

namespace fs = std::filesystem;

constexpr size_t kWriteBuffer = 64 * 1024;

// Whether anything, a link included, is at the path.
bool Present(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link counts as present. OpenTextFile then passes it
  // on to the writing open instead of raising the missing-file error.
  return lstat(path.c_str(), &st) == 0;
}

// Writing and appending go only to a regular file of the user's, never
// through a link planted at the file's place, never into a FIFO or device;
// a new file is the user's alone.
platform::win::WritableFile OpenForWriting(const std::string& path, platform::win::WriteStart start) {
  platform::win::WritableFile file;
  std::string why;
  // why receives the helper's reason, and that reason goes into the raised text.
  if (!file.Open(path, start, platform::win::NewFileMode::kOwnerOnly, &why)) {
    RaiseFromErrno(errno, "Opening a text file for writing (" + why + ")", path);
  }
  return file;
}

std::shared_ptr<TextStream> OpenReadStream(const std::string& path, const platform::win::ReadRules& rules) {
  // Without blocking, and only a regular file: a FIFO planted at the path
  // must not hang the reader.
  std::string why;
  int fd = platform::win::OpenForReading(path, rules, &why);
  // A refusal under the helper's rules comes back as EACCES and is raised with its reason. Any
  // other errno is raised as it stands.
  if (fd < 0 && errno != EACCES) RaiseFromErrno(errno, "Opening a text file", path);
  if (fd < 0) RaiseFromErrno(EACCES, "Opening a text file (" + why + ")", path);
  struct stat st {};
  // The check runs again on the open descriptor, so the object that was actually opened, not what
  // the path named earlier, must be a regular file.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    RaiseFromErrno(EACCES, "Opening a text file (not a regular file)", path);
  }
  std::FILE* file = fdopen(fd, "r");
  if (!file) {
    // errno is saved before close, because close may change it.
    int err = errno;
    close(fd);
    RaiseFromErrno(err, "Opening a text file", path);
  }
  return std::make_shared<TextStream>(file, TextStream::Direction::kRead, path);
}

std::shared_ptr<TextStream> OpenWriteStream(const std::string& path, platform::win::WriteStart start) {
  platform::win::WritableFile file = OpenForWriting(path, start);
  std::FILE* stream = fdopen(file.Descriptor(), "w");
  if (!stream) RaiseFromErrno(errno, "Opening a text file", path);
  // Runs only after fdopen has succeeded, because from then on the stdio stream holds the
  // descriptor.
  file.Release();
  // Lines come one by one, a report's by the ten thousand: fewer, larger
  // writes.
  std::setvbuf(stream, nullptr, _IOFBF, kWriteBuffer);
  return std::make_shared<TextStream>(stream, TextStream::Direction::kWrite, path);
}

}  // namespace

std::string FileSystemObject::BuildPath(const std::string& folder, const std::string& name) const {
  // Examples: ("", "a") gives "a"; ("/tmp/", "a") and ("/tmp", "/a") give "/tmp/a"; ("/tmp", "a")
  // gets the separator added.
  if (folder.empty()) return name;
  if (folder.back() == '/' || (!name.empty() && name.front() == '/')) return folder + name;
  return folder + "/" + name;
}

std::shared_ptr<Folder> FileSystemObject::GetSpecialFolder(int which) const {
  // Any value other than 2 raises invalid call with the number asked for.
  if (which != TemporaryFolder) {
    Raise(office::kErrInvalidCall, "Only the temporary folder (2) exists here; asked for",
          std::to_string(which));
  }
  return std::make_shared<Folder>(platform::win::UserTempFolder());
}

std::string FileSystemObject::GetTempName() const { return platform::win::UnguessableName("rad") + ".tmp"; }

bool FileSystemObject::FolderExists(const std::string& path) const {
  std::error_code ec;
  // Any error, a missing path included, reads as false instead of raising.
  return fs::is_directory(path, ec);
}

std::shared_ptr<Folder> FileSystemObject::CreateFolder(const std::string& path) const {
  // mkdir fails with EEXIST when anything is already at the path, and the 0777 mode is reduced by
  // the process umask.
  if (mkdir(path.c_str(), 0777) != 0) RaiseFromErrno(errno, "Creating a folder", path);
  return std::make_shared<Folder>(path);
}

std::shared_ptr<Folder> FileSystemObject::GetFolder(const std::string& path) const {
  if (!FolderExists(path)) Raise(office::kErrPathNotFound, "Path not found", path);
  return std::make_shared<Folder>(path);
}

bool FileSystemObject::FileExists(const std::string& path) const {
  struct stat st {};
  // stat follows links, so a link to a regular file counts as a file, while a folder does not.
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
  // Only TristateFalse and TristateUseDefault pass. Any other format raises invalid call before
  // the path is touched.
  if (format != TristateFalse && format != TristateUseDefault) {
    Raise(office::kErrInvalidCall, "Only system-encoded text files are supported", path);
  }
  switch (mode) {
    case ForReading:
      // A missing file is made as every written one is: never at the end
      // of a link, the user's alone.
      if (create && !Present(path)) OpenForWriting(path, platform::win::WriteStart::kAppend);
      return OpenReadStream(path, {});
    case ForWriting:
      if (!create && !Present(path)) RaiseFromErrno(ENOENT, "Opening a text file", path);
      // kTruncate empties an existing file. With create false, a missing path has already raised
      // ENOENT.
      return OpenWriteStream(path, platform::win::WriteStart::kTruncate);
    case ForAppending:
      if (!create && !Present(path)) RaiseFromErrno(ENOENT, "Opening a text file", path);
      // Unlike ForWriting, the WritableFile goes to TextStream directly, with no stdio stream and
      // no 64 KiB buffer.
      return std::make_shared<TextStream>(OpenForWriting(path, platform::win::WriteStart::kAppend));
    default:
      Raise(office::kErrInvalidCall, "Unknown text file mode " + std::to_string(mode) + " for", path);
  }
}

std::shared_ptr<TextStream> FileSystemObject::OpenOwnTextFile(const std::string& path) const {
  // own_only adds the helper's ownership rule to the usual reading checks.
  return OpenReadStream(path, {.own_only = true});
}

std::shared_ptr<TextStream> FileSystemObject::CreateTextFile(const std::string& path,
                                                             bool overwrite) const {
  // kCreateNew fails when anything is already at the path, which gives the exclusive create that a
  // name from GetTempName is made with.
  return OpenWriteStream(path, overwrite ? platform::win::WriteStart::kTruncate : platform::win::WriteStart::kCreateNew);
}

}  // namespace platform::fso
