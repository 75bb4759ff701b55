// Bounded waits for what another process leaves behind. A test never relies
// on timing: it only gives up after a generous limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace platform::win::testing {

// Waits until `path` exists and its content ends with a line break (the
// writer has finished); returns the content, or "" after `limit`.
inline std::string WaitForFileLine(const std::filesystem::path& path,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < give_up) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    if (!text.empty() && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return "";
}

}  // namespace platform::win::testing
