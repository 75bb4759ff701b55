/*
 * Emulates directory searching over POSIX: FindFirstFileA reads the whole folder at once, keeps
 * the names that match the mask in a FileSearch registered as a kernel object, and fills the first
 * entry. FindNextFileA hands out the rest in readdir order, and FindClose removes the object. Each
 * entry's attributes and size come from lstat when the entry is returned.
 */
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/kernel_objects.h"
#include "platform/win/win32_kernel.h"

namespace platform::win {
namespace {

// The names found by FindFirstFileA, handed out one by one.
class FileSearch : public KernelObject {
 public:
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

// A failed lstat leaves attributes and size at zero. A 5 GiB file (0x140000000 bytes) gives high
// word 1 and low word 0x40000000.
void Fill(const std::string& folder, const std::string& name, LPWIN32_FIND_DATAA data) {
  std::memset(data, 0, sizeof(*data));
  std::string path = folder.empty() ? name : folder + "/" + name;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  // The memset above has zeroed the last byte, so copying at most MAX_PATH - 1 bytes keeps the
  // name terminated even when it is cut.
  std::strncpy(data->cFileName, name.c_str(), MAX_PATH - 1);
}

}  // namespace
}  // namespace platform::win

using platform::win::FileSearch;

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  std::string full(pattern == nullptr ? "" : pattern);
  auto slash = full.find_last_of('/');
  auto search = std::make_shared<FileSearch>();
  std::string mask = full;
  if (slash != std::string::npos) {
    // The folder keeps its trailing slash and the mask is what follows it; a pattern with no slash
    // searches the current directory.
    search->folder = full.substr(0, slash + 1);
    mask = full.substr(slash + 1);
  }
  DIR* dir = ::opendir(search->folder.empty() ? "." : search->folder.c_str());
  if (dir == nullptr) {
    platform::win::SetLastErrorFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  while (dirent* entry = ::readdir(dir)) {
    // fnmatch with no flags lets "*" match a leading dot, so "." and ".." are listed too.
    if (::fnmatch(mask.c_str(), entry->d_name, 0) == 0) search->names.push_back(entry->d_name);
  }
  ::closedir(dir);
  if (search->names.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  platform::win::Fill(search->folder, search->names[0], data);
  search->next = 1;
  return platform::win::RegisterKernelObject(search);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
  auto search = platform::win::FindKernelObjectOf<FileSearch>(handle);
  if (!search) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (search->next >= search->names.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  platform::win::Fill(search->folder, search->names[search->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (!platform::win::FindKernelObjectOf<FileSearch>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  platform::win::RemoveKernelObject(handle);
  return TRUE;
}
