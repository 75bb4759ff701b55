// The tracker as a DDE client of a running browser, asking for the address
// in the browser's active window (service e.g. "firefox", topic
// "WWW_GetWindowInfo", item "0xFFFFFFFF").
//
// Calling order: ddeInit once on the thread that runs the tray's message
// loop, ddeGetURL any number of times on that thread, ddeTerm at the end.
#pragma once

#include <string>

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(dde_client_h)

namespace tracker {

// Registers the process as a DDE client; a failure is traced and every later
// query gives the empty text.
void ddeInit();

// Ends the client instance. Safe to call more than once, and without ddeInit.
void ddeTerm();

// The DDE callback: traces completed asynchronous transactions, always
// returns a null data handle.
HDDEDATA ddeCallback(UINT type, UINT format, HCONV conversation, HSZ string1, HSZ string2,
                     HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

// A conversation with `service` on `topic`; null when there is none.
HCONV ddeServerConnect(const char* service, const char* topic);

// One synchronous text request (100 ms at most); null on failure or timeout.
HDDEDATA ddeRequest(HCONV conversation, const char* item);

// The address shown by the browser serving `service`; empty when it cannot
// be had (no browser, no answer in time, a reply without a quoted field).
std::string ddeGetURL(const char* service);

}  // namespace tracker
