// Version information over the desktop's simulated resources.
//
// A version block is our own layout, built from the resource on each
// GetFileVersionInfo: a header, the translation table as {WORD language,
// WORD code page} pairs, then each string value as three terminated texts
// (table key, value name, value). VerQueryValue reads only within the size
// the header states.
#include <cstring>
#include <string_view>

#include "platform/win/sim/shared_desktop.h"
#include "platform/win/win32_version.h"

namespace {

using platform::win::sim::LowerAscii;
using platform::win::sim::VersionResource;

constexpr char kMagic[4] = {'T', 'V', 'V', '1'};

struct Header {
  char magic[4];
  uint32_t size;
  uint32_t translations;
};

std::string Build(const VersionResource& r) {
  Header h;
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.translations = static_cast<uint32_t>(r.translations.size());
  std::string body;
  for (const auto& [lang, cp] : r.translations) {
    WORD pair[2] = {lang, cp};
    body.append(reinterpret_cast<const char*>(pair), sizeof pair);
  }
  for (const auto& [table, values] : r.string_tables) {
    for (const auto& [name, value] : values) {
      for (const std::string* s : {&table, &name, &value}) body.append(s->c_str(), s->size() + 1);
    }
  }
  h.size = static_cast<uint32_t>(sizeof h + body.size());
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + body;
}

std::optional<std::string> BlockFor(LPCSTR path) {
  if (path != nullptr) {
    auto s = platform::win::sim::Snapshot();
    if (const VersionResource* r = s->FindVersion(path)) return Build(*r);
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return std::nullopt;
}

// The parts of a sub-block path, lower-cased, without empty parts.
std::vector<std::string> PathParts(const char* sub_block) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* c = sub_block;; ++c) {
    if (*c == '\\' || *c == '\0') {
      if (!part.empty()) parts.push_back(LowerAscii(part));
      part.clear();
      if (*c == '\0') return parts;
    } else {
      part += *c;
    }
  }
}

// The next terminated text in [*at, end), or nullopt when it runs past end.
std::optional<std::string_view> NextText(const char** at, const char* end) {
  const void* zero = std::memchr(*at, '\0', static_cast<size_t>(end - *at));
  if (zero == nullptr) return std::nullopt;
  std::string_view text(*at, static_cast<size_t>(static_cast<const char*>(zero) - *at));
  *at = static_cast<const char*>(zero) + 1;
  return text;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle) {
  if (handle != nullptr) *handle = 0;
  auto block = BlockFor(path);
  return block ? static_cast<DWORD>(block->size()) : 0;
}

BOOL GetFileVersionInfoA(LPCSTR path, DWORD, DWORD size, LPVOID data) {
  auto block = BlockFor(path);
  if (!block) return FALSE;
  if (data == nullptr || size < block->size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block->data(), block->size());
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, PUINT length) {
  if (block == nullptr || sub_block == nullptr || buffer == nullptr || length == nullptr) return FALSE;
  Header h;
  std::memcpy(&h, block, sizeof h);
  const uint64_t table_end = sizeof h + static_cast<uint64_t>(h.translations) * 4;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || table_end > h.size) return FALSE;
  const char* base = static_cast<const char*>(block);
  std::vector<std::string> parts = PathParts(sub_block);
  if (parts.size() == 2 && parts[0] == "varfileinfo" && parts[1] == "translation") {
    if (h.translations == 0) return FALSE;
    *buffer = const_cast<char*>(base + sizeof h);
    *length = h.translations * 4;
    return TRUE;
  }
  if (parts.size() != 3 || parts[0] != "stringfileinfo") return FALSE;
  const char* at = base + table_end;
  const char* end = base + h.size;
  while (at < end) {
    auto table = NextText(&at, end);
    auto name = table ? NextText(&at, end) : std::nullopt;
    const char* value_at = at;
    auto value = name ? NextText(&at, end) : std::nullopt;
    if (!value) return FALSE;
    if (LowerAscii(std::string(*table)) == parts[1] && LowerAscii(std::string(*name)) == parts[2]) {
      *buffer = const_cast<char*>(value_at);
      *length = static_cast<UINT>(value->size() + 1);
      return TRUE;
    }
  }
  return FALSE;
}
