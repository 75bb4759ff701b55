// Icon and module handles: stand-ins without images. An icon handle carries
// the resource id it was loaded from, so recorders can tell the icons apart.
#include <cstdint>

#include "platform/win/sim/sim.h"
#include "platform/win/win32_user.h"

namespace {

constexpr uint32_t kIconTag = 0x00A00000;
constexpr uint32_t kIconTagMask = 0xFFFF0000;

HICON IconFor(LPCSTR name) {
  uintptr_t value = reinterpret_cast<uintptr_t>(name);
  // A named (not numbered) resource: one generic icon stands for all.
  uint32_t id = value <= 0xFFFF ? static_cast<uint32_t>(value) : 0xFFFF;
  return platform::win::HandleFromNumber<HICON>(kIconTag | id);
}

}  // namespace

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return IconFor(name);
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT) {
  if (instance == nullptr || name == nullptr || type != IMAGE_ICON) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return IconFor(name);
}

BOOL DestroyIcon(HICON) { return TRUE; }


namespace platform::win::sim {

int IconResourceId(HICON icon) {
  uint32_t n = NumberFromHandle(icon);
  return (n & kIconTagMask) == kIconTag ? static_cast<int>(n & 0xFFFF) : 0;
}

}  // namespace platform::win::sim
