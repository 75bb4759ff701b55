// DDE client (DDEML subset) against the desktop's simulated servers. String,
// conversation and data handles belong to the instance that made them; their
// numbers are unique in the process, so a handle alone finds its instance.
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/call_time_limit.h"
#include "platform/win/local_reset.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/text_copy.h"
#include "platform/win/win32_dde.h"

namespace platform::win {
namespace {

// Holds copies of the service and topic texts, so freeing their string handles after connecting
// does not affect the conversation.
struct Conversation {
  std::string service;
  std::string topic;
};

// Maps from handle number to what the handle stands for. last_error keeps the latest failure until
// DdeGetLastError reads and clears it.
struct Instance {
  UINT last_error = DMLERR_NO_ERROR;
  std::map<uint32_t, std::string> strings;
  std::map<uint32_t, Conversation> conversations;
  std::map<uint32_t, std::vector<BYTE>> data;
};

// next_handle is one counter shared by all three maps of every instance, which makes handle
// numbers unique in the process and lets Owner search by number alone. Instance ids start at 1, so
// 0 can mean "not yet initialised" to DdeInitializeA.
struct Dde {
  std::mutex mu;
  std::map<DWORD, Instance> instances;
  DWORD next_instance = 1;
  uint32_t next_handle = 0x30001;
};

// Allocated once and never deleted, so it stays usable during static destruction at exit.
Dde& dde() {
  static Dde& d = *new Dde;
  return d;
}

// The instance holding handle `h` in the map chosen by `member`.
template <typename Map>
Instance* Owner(Dde& d, uint32_t h, Map Instance::*member) {
  // Linear search over every instance. The caller must hold mu.
  for (auto& [id, inst] : d.instances) {
    if ((inst.*member).count(h)) return &inst;
  }
  return nullptr;
}

// Frees handle `h` of the map chosen by `member`, in whichever instance.
template <typename Map>
BOOL FreeHandle(uint32_t h, Map Instance::*member) {
  Dde& d = dde();
  std::lock_guard<std::mutex> g(d.mu);
  Instance* inst = Owner(d, h, member);
  // FALSE when no instance holds `h`, for example on freeing the same handle twice.
  return inst != nullptr && (inst->*member).erase(h) > 0 ? TRUE : FALSE;
}

Instance* FindInstance(Dde& d, DWORD id) {
  auto it = d.instances.find(id);
  return it == d.instances.end() ? nullptr : &it->second;
}

// The server item that answers, or nullptr.
std::optional<sim::DdeServer> FindServerItem(const Conversation& c, const std::string& item) {
  // Names are compared in ASCII lower case and the first matching entry wins. It is returned by
  // value, so the caller needs no lock afterwards.
  for (const sim::DdeServer& s : sim::Snapshot()->dde_servers) {
    if (sim::LowerAscii(s.service) == sim::LowerAscii(c.service) &&
        sim::LowerAscii(s.topic) == sim::LowerAscii(c.topic) &&
        sim::LowerAscii(s.item) == sim::LowerAscii(item)) {
      return s;
    }
  }
  return std::nullopt;
}

bool ServerExists(const std::string& service, const std::string& topic) {
  for (const sim::DdeServer& s : sim::Snapshot()->dde_servers) {
    if (sim::LowerAscii(s.service) == sim::LowerAscii(service) &&
        sim::LowerAscii(s.topic) == sim::LowerAscii(topic)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The counters are not reset, so handles made afterwards never reuse numbers from before the
// reset.
void ResetDdeInstances() {
  Dde& d = dde();
  std::lock_guard<std::mutex> g(d.mu);
  d.instances.clear();
}

}  // namespace platform::win

using platform::win::HandleFromNumber;
using platform::win::NumberFromHandle;

// The callback and flags are ignored. The snapshot's failure switch is checked before taking the
// lock.
UINT DdeInitializeA(LPDWORD instance, PFNCALLBACK, DWORD, DWORD) {
  using namespace platform::win;
  if (instance == nullptr) return DMLERR_INVALIDPARAMETER;
  if (sim::Snapshot()->dde_initialize_fails) return DMLERR_SYS_ERROR;
  Dde& d = dde();
  std::lock_guard<std::mutex> g(d.mu);
  // A caller that passes an id it already holds keeps it and gets no new instance.
  if (*instance != 0 && d.instances.count(*instance)) return DMLERR_NO_ERROR;  // re-initialising
  *instance = d.next_instance++;
  // operator[] creates the empty instance.
  d.instances[*instance];
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance) {
  auto& d = platform::win::dde();
  std::lock_guard<std::mutex> g(d.mu);
  return d.instances.erase(instance) > 0 ? TRUE : FALSE;
}

HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int) {
  auto& d = platform::win::dde();
  std::lock_guard<std::mutex> g(d.mu);
  auto* inst = platform::win::FindInstance(d, instance);
  if (inst == nullptr || text == nullptr) {
    // An error can only be recorded when the instance exists; an unknown instance just yields
    // null.
    if (inst != nullptr) inst->last_error = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  uint32_t h = d.next_handle++;
  inst->strings[h] = text;
  return HandleFromNumber<HSZ>(h);
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz) {
  auto& d = platform::win::dde();
  std::lock_guard<std::mutex> g(d.mu);
  auto* inst = platform::win::FindInstance(d, instance);
  // Unlike FreeHandle, this looks only in the named instance, so a handle of another instance is
  // not freed.
  return inst != nullptr && inst->strings.erase(NumberFromHandle(hsz)) > 0 ? TRUE : FALSE;
}

DWORD DdeQueryStringA(DWORD instance, HSZ hsz, LPSTR buffer, DWORD max_count, int) {
  auto& d = platform::win::dde();
  std::lock_guard<std::mutex> g(d.mu);
  auto* inst = platform::win::FindInstance(d, instance);
  if (inst == nullptr) return 0;
  auto it = inst->strings.find(NumberFromHandle(hsz));
  if (it == inst->strings.end()) return 0;
  const std::string& s = it->second;
  // With no buffer, returns the length without the terminating zero, e.g. 5 for "Excel".
  if (buffer == nullptr) return static_cast<DWORD>(s.size());
  return static_cast<DWORD>(platform::win::CopyBounded(s, buffer, max_count));
}

// Works in two locked steps. The names are copied first, the lock is released while the desktop
// snapshot is searched, and then the instance is looked up again because another thread may have
// uninitialised it in between.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT) {
  using namespace platform::win;
  Conversation c;
  {
    Dde& d = dde();
    std::lock_guard<std::mutex> g(d.mu);
    Instance* inst = FindInstance(d, instance);
    if (inst == nullptr) return nullptr;
    auto s = inst->strings.find(NumberFromHandle(service));
    auto t = inst->strings.find(NumberFromHandle(topic));
    if (s == inst->strings.end() || t == inst->strings.end()) {
      inst->last_error = DMLERR_INVALIDPARAMETER;
      return nullptr;
    }
    c = Conversation{s->second, t->second};
  }
  bool served = ServerExists(c.service, c.topic);
  Dde& d = dde();
  std::lock_guard<std::mutex> g(d.mu);
  Instance* inst = FindInstance(d, instance);
  if (inst == nullptr) return nullptr;
  if (!served) {
    inst->last_error = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
  }
  uint32_t h = d.next_handle++;
  inst->conversations[h] = c;
  return HandleFromNumber<HCONV>(h);
}

BOOL DdeDisconnect(HCONV conv) {
  using namespace platform::win;
  return FreeHandle(NumberFromHandle(conv), &Instance::conversations);
}

// Serves only synchronous CF_TEXT requests. The lock is released while a silent server's timeout
// is waited out, so other threads can use DDE meanwhile. The conversation is then looked up again,
// and null is returned if it was disconnected during the wait.
HDDEDATA DdeClientTransaction(LPBYTE, DWORD, HCONV conv, HSZ item, UINT format, UINT type,
                              DWORD timeout_ms, LPDWORD result) {
  using namespace platform::win;
  // Zeroed before any early return, so the caller never reads a stale status.
  if (result != nullptr) *result = 0;
  Conversation c;
  std::string item_name;
  {
    Dde& d = dde();
    std::lock_guard<std::mutex> g(d.mu);
    Instance* inst = Owner(d, NumberFromHandle(conv), &Instance::conversations);
    if (inst == nullptr) return nullptr;
    auto name = inst->strings.find(NumberFromHandle(item));
    if (name == inst->strings.end() || type != XTYP_REQUEST || format != CF_TEXT ||
        timeout_ms == TIMEOUT_ASYNC) {
      inst->last_error = DMLERR_INVALIDPARAMETER;
      return nullptr;
    }
    c = inst->conversations[NumberFromHandle(conv)];
    item_name = name->second;
  }
  auto server = FindServerItem(c, item_name);
  // The timeout is converted to microseconds: 5000 ms becomes 5,000,000.
  if (server && server->silent) WaitOutTimeLimit(static_cast<int64_t>(timeout_ms) * 1000);
  Dde& d = dde();
  std::lock_guard<std::mutex> g(d.mu);
  Instance* inst = Owner(d, NumberFromHandle(conv), &Instance::conversations);
  if (inst == nullptr) return nullptr;
  if (!server || server->silent) {
    // A silent server counts as a timeout; an item no server offers counts as not processed.
    inst->last_error = server ? DMLERR_DATAACKTIMEOUT : DMLERR_NOTPROCESSED;
    return nullptr;
  }
  // CF_TEXT data carries its terminating zero, as a server sends it.
  std::vector<BYTE> bytes(server->reply.begin(), server->reply.end());
  // A reply "42" is stored as 3 bytes.
  bytes.push_back(0);
  uint32_t h = d.next_handle++;
  // The data handle belongs to the instance that owns the conversation, so freeing it later finds
  // that instance through Owner.
  inst->data[h] = std::move(bytes);
  return HandleFromNumber<HDDEDATA>(h);
}

LPBYTE DdeAccessData(HDDEDATA data, LPDWORD size) {
  using namespace platform::win;
  Dde& d = dde();
  std::lock_guard<std::mutex> g(d.mu);
  Instance* inst = Owner(d, NumberFromHandle(data), &Instance::data);
  if (inst == nullptr) return nullptr;
  std::vector<BYTE>& bytes = inst->data[NumberFromHandle(data)];
  if (size != nullptr) *size = static_cast<DWORD>(bytes.size());
  // Points into the stored bytes, which stay in place after the lock is released until the handle
  // is freed or its instance is uninitialised or reset.
  return bytes.data();
}

BOOL DdeUnaccessData(HDDEDATA data) {
  using namespace platform::win;
  Dde& d = dde();
  std::lock_guard<std::mutex> g(d.mu);
  // Only checks that the handle still exists; access is not counted.
  return Owner(d, NumberFromHandle(data), &Instance::data) != nullptr ? TRUE : FALSE;
}

BOOL DdeFreeDataHandle(HDDEDATA data) {
  using namespace platform::win;
  return FreeHandle(NumberFromHandle(data), &Instance::data);
}

UINT DdeGetLastError(DWORD instance) {
  auto& d = platform::win::dde();
  std::lock_guard<std::mutex> g(d.mu);
  auto* inst = platform::win::FindInstance(d, instance);
  // An unknown id reports DMLERR_DLL_NOT_INITIALIZED instead of a stored error.
  if (inst == nullptr) return DMLERR_DLL_NOT_INITIALIZED;
  UINT e = inst->last_error;
  // Reading clears the error, so a second call returns DMLERR_NO_ERROR.
  inst->last_error = DMLERR_NO_ERROR;
  return e;
}
