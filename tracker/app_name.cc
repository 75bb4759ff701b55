#include "tracker/app_name.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "common/trace.h"

TV_VERSION_RECORD(app_name_cc)

namespace tracker {
namespace {

std::map<std::string, std::string>& appNameCache() {
  static auto* cache = new std::map<std::string, std::string>;  // lives until exit
  return *cache;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Looks through a read version block; empty when no value was found. Traces
// into the scope of its caller.
std::string nameFromBlock(const void* block, const std::string& path,
                          const TraceFunction& traceFunction_) {
  std::string name;
  TRACE(0, "try FileDescription in English/Unicode");
  if (getVerInfo(block, 0x0409, 0x04B0, "FileDescription", name)) return name;
  TRACE(0, "try FileDescription in English/Latin-1");
  if (getVerInfo(block, 0x0409, 0x04E4, "FileDescription", name)) return name;
  LPVOID table = nullptr;
  UINT tableSize = 0;
  if (!VerQueryValue(block, "\\VarFileInfo\\Translation", &table, &tableSize) || table == nullptr) {
    TRACE(3, "Failed to get available languages for " << path);
    return name;
  }
  const auto* entries = static_cast<const WORD*>(table);
  for (UINT i = 0; i < tableSize / 4; ++i) {
    const WORD language = entries[2 * i];
    const WORD codePage = entries[2 * i + 1];
    TRACE(0, "try language " << language << ", codepage " << codePage);
    if (getVerInfo(block, language, codePage, "FileDescription", name)) return name;
    if (getVerInfo(block, language, codePage, "ProductName", name)) return name;
  }
  return name;
}

}  // namespace

bool getVerInfo(const void* block, WORD language, WORD codePage, const char* valueName,
                std::string& name) {
  TRACE_FUNCTION("[tracker]", "getVerInfo");
  char query[132];
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, valueName);
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValue(block, query, &value, &length) || value == nullptr) return false;
  // The value lies inside the block; never read past the length reported.
  const char* text = static_cast<const char*>(value);
  name.assign(text, strnlen(text, length));
  TRACE(0, "value for " << query << " is " << name);
  return true;
}

std::string winGetAppName(const char* path) {
  const std::string file = path != nullptr ? path : "";
  auto& cache = appNameCache();
  if (auto hit = cache.find(file); hit != cache.end()) return hit->second;
  TRACE_FUNCTION("[tracker]", "winGetAppName");

  std::string name;
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSize(file.c_str(), &unused);
  if (size == 0) {
    TRACE(3, "Failed to get file version info size for " << file);
  } else {
    std::vector<unsigned char> block(size + 1, 0);
    if (!GetFileVersionInfo(file.c_str(), 0, size, block.data())) {
      TRACE(3, "Failed to get file version info for " << file);
    } else {
      name = nameFromBlock(block.data(), file, traceFunction_);
    }
  }
  if (name.empty()) {
    TRACE(1, "no name so fall back to binary path " << file);
    name = lowerCase(file);
  }
  cache.emplace(file, name);
  return name;
}

}  // namespace tracker
