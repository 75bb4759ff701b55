// The one way every writer of the system opens a file for writing.
//
// - A final symbolic link is never followed: a link at the path, even one
//   whose target is missing, is refused, never written through or created.
// - Only a regular file is written: a FIFO, a device or a folder at the path
//   is refused without blocking.
// - A file of another user's at the path is refused: whatever the user's
//   programs write would be that user's to read.
// - A new file is the user's alone (0600), except a file that the user
//   saves on purpose, which keeps the user's umask.
// - A temporary file gets a name no one can guess, is created exclusively,
//   and reaches its real name only through ReplaceFile's one rename.
//
// A refusal carries a text naming the path and the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::win {

enum class WriteStart {
  kAppend,     // every write lands at the end, also after other writers'
  kTruncate,   // the file's content is dropped once it is known to be safe
  kCreateNew,  // the file must not exist yet; then as kAppend
};

enum class NewFileMode {
  kOwnerOnly,  // 0600: the system's own files
  kUserUmask,  // 0666 less the umask: a file the user saves on purpose
};

class WritableFile {
 public:
  WritableFile() = default;
  ~WritableFile();
  WritableFile(WritableFile&& other) noexcept;
  WritableFile& operator=(WritableFile&& other) noexcept;
  WritableFile(const WritableFile&) = delete;
  WritableFile& operator=(const WritableFile&) = delete;

  // Opens `path` (closing what was open). False, with errno kept and the
  // reason in *why, when the path cannot or may not be written.
  bool Open(const std::string& path, WriteStart start, NewFileMode mode, std::string* why);
  // A new file in `folder` named `prefix` and random letters.
  bool CreateTemporary(const std::string& folder, const std::string& prefix, NewFileMode mode, std::string* why);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // For a writer that must reach the file from a signal handler.
  int Descriptor() const { return fd_; }

  // One write call: true when all of `data` went out. A short write is not
  // continued, since the rest could land after another writer's line; how
  // much went out is put in *written, so that a sole writer can send the
  // rest later.
  bool WriteOnce(std::string_view data, size_t* written = nullptr);
  // Writes all of `data`, in as many calls as the system needs.
  bool WriteAll(std::string_view data);
  bool Sync();

  // The open file's size; -1 when it cannot be read.
  int64_t Size() const;
  // Cuts the file back to `size` bytes, dropping what a write that could
  // not complete left of itself. Needs no room on the disk, so it is no
  // step a test fails.
  bool CutBack(int64_t size);
  // Whether the file is empty or its last byte is LF, so that a torn last
  // line (a writer killed mid-line) can be ended first. Empty when it
  // cannot be read (a file its owner may only write).
  std::optional<bool> EndsWithLineEnd() const;
  // Whether the path it was opened by still names this very file (not
  // removed, not replaced).
  bool StillAtPath() const;
  // Whether the open file has lost every name (removed, or its folder
  // with it), so that what is written to it reaches no one; also when it
  // cannot be examined. One call, cheap enough for every write.
  bool Removed() const;

  // False (errno kept) when the system reported a failure on closing.
  bool Close();
  // Hands the descriptor over to the caller, who closes it.
  int Release();

 private:
  int fd_ = -1;
  std::string path_;
};

// Moves `source` onto `target` in one atomic rename. Refused, with the
// reason in *why, when `target` is a link, a folder or another non-regular
// file, or another user's.
bool ReplaceFile(const std::string& source, const std::string& target, std::string* why);

// A file name made of `prefix` and random letters that no one can guess.
std::string UnguessableName(const std::string& prefix);

}  // namespace platform::win
