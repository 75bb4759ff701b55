// Dynamic Data Exchange, client side (DDEML subset), with the documented
// names and values. Servers are those of the simulated desktop
// (sim::AddDdeServer): they answer a request with fixed bytes, or stay
// silent so that the request times out.
//
// Transactions are synchronous; the callback given to DdeInitialize is kept
// but never called, since no asynchronous transaction is supported.
#pragma once

#include "platform/win/win32_types.h"
#include "platform/win/win32_user.h"

typedef HDDEDATA (*PFNCALLBACK)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

struct CONVCONTEXT {
  UINT cb;
  UINT wFlags;
  UINT wCountryID;
  int iCodePage;
  DWORD dwLangID;
  DWORD dwSecurity;
};
typedef CONVCONTEXT* PCONVCONTEXT;

#define APPCMD_CLIENTONLY 0x00000010L
#define CP_WINANSI 1004
#define CF_TEXT 1
#define TIMEOUT_ASYNC 0xFFFFFFFF

#define XCLASS_DATA 0x2000
#define XCLASS_NOTIFICATION 0x8000
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define XTYP_XACT_COMPLETE (0x0080 | XCLASS_NOTIFICATION)

#define DMLERR_NO_ERROR 0
#define DMLERR_DATAACKTIMEOUT 0x4002
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400a
#define DMLERR_SYS_ERROR 0x400f

// DMLERR_NO_ERROR and a new instance id in *instance, or an error code
// (DMLERR_SYS_ERROR while the desktop's fault switch says so).
UINT DdeInitializeA(LPDWORD instance, PFNCALLBACK callback, DWORD command, DWORD reserved);
// Frees every string, conversation and data handle of the instance.
BOOL DdeUninitialize(DWORD instance);
HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int code_page);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);
// With buffer NULL: the text's length. Otherwise the characters copied (at
// most max_count - 1, terminated).
DWORD DdeQueryStringA(DWORD instance, HSZ hsz, LPSTR buffer, DWORD max_count, int code_page);
// A conversation with a server of that service and topic (compared without
// regard to case), or NULL (DMLERR_NO_CONV_ESTABLISHED).
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context);
BOOL DdeDisconnect(HCONV conv);
// XTYP_REQUEST in CF_TEXT only. The reply's bytes with a terminating zero
// added, or NULL: no conversation (DMLERR_INVALIDPARAMETER), no such item
// (DMLERR_NOTPROCESSED) or a silent server (DMLERR_DATAACKTIMEOUT, after
// `timeout_ms` of clock time; at once under a manual or file clock).
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD data_size, HCONV conv, HSZ item, UINT format,
                              UINT type, DWORD timeout_ms, LPDWORD result);
LPBYTE DdeAccessData(HDDEDATA data, LPDWORD size);
BOOL DdeUnaccessData(HDDEDATA data);
BOOL DdeFreeDataHandle(HDDEDATA data);
UINT DdeGetLastError(DWORD instance);

inline UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD command, DWORD reserved) {
  return DdeInitializeA(instance, callback, command, reserved);
}
inline HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int code_page) {
  return DdeCreateStringHandleA(instance, text, code_page);
}
inline DWORD DdeQueryString(DWORD instance, HSZ hsz, LPSTR buffer, DWORD max_count, int code_page) {
  return DdeQueryStringA(instance, hsz, buffer, max_count, code_page);
}
