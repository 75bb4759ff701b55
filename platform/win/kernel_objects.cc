/*
 * Keeps every kernel object in one process-wide map from handle number to shared pointer, guarded
 * by a mutex. Registering picks a fresh number, a lookup copies the pointer out, and CloseHandle
 * erases the entry, so an object outlives its handle only while a caller still holds a found
 * pointer.
 */
#include "platform/win/kernel_objects.h"

#include <mutex>
#include <unordered_map>

#include "platform/win/win32_kernel.h"

namespace platform::win {
namespace {

struct HandleTable {
  std::mutex mu;
  uint32_t next = 0x100;  // like Windows: multiples of four, away from 0
  std::unordered_map<uint32_t, std::shared_ptr<KernelObject>> objects;
};

HandleTable& table() {
  static HandleTable* t = new HandleTable;  // outlives every static destructor
  return *t;
}

}  // namespace

HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> g(t.mu);
  uint32_t n;
  do {
    n = t.next;
    t.next += 4;
    // Numbers run 0x100, 0x104, 0x108 and so on; near the top they wrap back to 0x100, and the
    // loop skips any number still in use.
    if (t.next >= 0x7FFFFFF0u) t.next = 0x100;
  } while (t.objects.count(n) != 0);
  t.objects.emplace(n, std::move(object));
  return HandleFromNumber<HANDLE>(n);
}

std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.objects.find(NumberFromHandle(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveKernelObject(HANDLE handle) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> g(t.mu);
  return t.objects.erase(NumberFromHandle(handle)) != 0;
}

}  // namespace platform::win

BOOL CloseHandle(HANDLE handle) {
  if (!platform::win::RemoveKernelObject(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
