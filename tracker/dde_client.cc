#include "tracker/dde_client.h"

#include "common/trace.h"
#include "tracker/dde_reply.h"
#include "tracker/hex_text.h"

TV_VERSION_RECORD(dde_client_cc)

namespace tracker {
namespace {

// The client instance; 0 while there is none. Main thread only.
DWORD ddeInstance = 0;

constexpr DWORD kRequestTimeoutMs = 100;
// How much of a string handle's text a trace line shows: service, topic
// and item names are short.
constexpr size_t kNameLimit = 1024;

// A string handle freed when it goes out of scope.
class StringHandle {
 public:
  explicit StringHandle(const char* text) : handle_(DdeCreateStringHandle(ddeInstance, text, CP_WINANSI)) {}
  ~StringHandle() {
    if (handle_ != nullptr) DdeFreeStringHandle(ddeInstance, handle_);
  }
  StringHandle(const StringHandle&) = delete;
  StringHandle& operator=(const StringHandle&) = delete;
  HSZ get() const { return handle_; }

 private:
  HSZ handle_;
};

// The text of a string handle, bounded like every copy from another program.
std::string queryString(HSZ handle) {
  char text[kNameLimit + 1] = {};
  DdeQueryString(ddeInstance, handle, text, sizeof text - 1, CP_WINANSI);
  text[kNameLimit] = '\0';
  return text;
}

// The reply held by a data handle, bounded and terminated.
DdeReply accessReply(HDDEDATA data) {
  DWORD size = 0;
  const BYTE* bytes = DdeAccessData(data, &size);
  DdeReply reply = parseDdeReply(bytes, bytes != nullptr ? size : 0);
  if (bytes != nullptr) DdeUnaccessData(data);
  return reply;
}

}  // namespace

void ddeInit() {
  TRACE_FUNCTION("[tracker]", "ddeInit");
  const UINT rc = DdeInitialize(&ddeInstance, ddeCallback, APPCMD_CLIENTONLY, 0);
  if (rc == DMLERR_NO_ERROR) {
    TRACE(2, "initialized DDE function, instance=" << ddeInstance);
  } else {
    ddeInstance = 0;
    TRACE(3, "DdeInitialize failed with rc=" << rc);
  }
}

void ddeTerm() {
  if (ddeInstance != 0) DdeUninitialize(ddeInstance);
  ddeInstance = 0;
}

HDDEDATA ddeCallback(UINT type, UINT format, HCONV conversation, HSZ string1, HSZ string2,
                     HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  TRACE_FUNCTION("[tracker]", "ddeCallback");
  TRACE(1, "dde callback with type=" << type << " format=" << format << " hConv=" << handleHex(conversation));
  if (type == XTYP_XACT_COMPLETE) {
    TRACE(2, "XACT_COMPLETE for " << queryString(string1) << "|" << queryString(string2));
    if (data != nullptr) {
      const DdeReply reply = accessReply(data);
      TRACE(2, "data is:" << reply.text);
    }
  }
  return nullptr;
}

HCONV ddeServerConnect(const char* service, const char* topic) {
  TRACE_FUNCTION("[tracker]", "ddeServerConnect");
  if (ddeInstance == 0) return nullptr;
  const StringHandle serviceName(service);
  const StringHandle topicName(topic);
  const HCONV conversation = DdeConnect(ddeInstance, serviceName.get(), topicName.get(), nullptr);
  TRACE(0, "connect to " << service << "|" << topic << " returned handle " << handleHex(conversation));
  return conversation;
}

HDDEDATA ddeRequest(HCONV conversation, const char* item) {
  TRACE_FUNCTION("[tracker]", "ddeRequest");
  if (ddeInstance == 0) return nullptr;
  const StringHandle itemName(item);
  const HDDEDATA data = DdeClientTransaction(nullptr, 0, conversation, itemName.get(), CF_TEXT,
                                             XTYP_REQUEST, kRequestTimeoutMs, nullptr);
  TRACE(0, "request for " << item << " returned handle " << handleHex(data));
  return data;
}

std::string ddeGetURL(const char* service) {
  TRACE_FUNCTION("[tracker]", "ddeGetURL");
  std::string url;
  const HCONV conversation = ddeServerConnect(service, "WWW_GetWindowInfo");
  const HDDEDATA data = ddeRequest(conversation, "0xFFFFFFFF");
  if (data != nullptr) {
    const DdeReply reply = accessReply(data);
    TRACE(0, "raw data for " << service << " is:" << reply.text);
    switch (reply.status) {
      case DdeReplyStatus::kNoFirstQuote:
        TRACE(2, "failed to find first double quote in " << reply.text);
        break;
      case DdeReplyStatus::kNoSecondQuote:
        TRACE(2, "failed to find second double quote in " << reply.text);
        break;
      case DdeReplyStatus::kOk:
        url = reply.url;
        TRACE(0, "URL is:" << url);
        break;
    }
    DdeFreeDataHandle(data);
  }
  DdeDisconnect(conversation);
  return url;
}

}  // namespace tracker
