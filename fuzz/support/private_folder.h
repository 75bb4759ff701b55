// A fuzzer that must write files (its input as a file, the trace) works in a
// folder of its own: made under the temporary folder with a name no one can
// guess, entered, and removed with all it holds when the fuzzer exits. A
// fixed name in a shared folder would be litter, and a place where another
// user could plant a link for the fuzzer to write through.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

inline void EnterPrivateFolder(const char* prefix) {
  static std::filesystem::path folder;
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  folder = pattern;
  std::filesystem::current_path(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::current_path(folder.parent_path(), ignored);
    std::filesystem::remove_all(folder, ignored);
  });
}

}  // namespace fuzz_support
