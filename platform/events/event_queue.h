// The host's one event queue. The mail-and-calendar host runs on one thread;
// events that the real program would deliver later (a new item in a folder,
// a click handled after the current handler returns) are posted here and
// delivered one at a time when the host, a progress dialog or a message box
// pumps the queue. Pumping inside a handler is allowed: that is how the
// re-entrancy of a long operation that lets pending events run is reproduced.
//
// Single-threaded by design: call from the host's thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform::events {

using Event = std::function<void()>;

// Queues `event`; `label` names it in diagnostics (e.g. "ItemAdd Work Log").
void Post(Event event, std::string label = {});

// Delivers the events pending when called, in order (events they post wait
// for the next pump). Returns how many were delivered. An exception thrown
// by an event is passed to the error sink (see below) and the pump goes on.
size_t PumpPending();

// Pumps until the queue is empty, at most `max_rounds` rounds (a guard
// against events that post themselves forever). Returns events delivered.
size_t Drain(size_t max_rounds = 1000);

size_t PendingCount();

// Drops every pending event (a host that closes, a test's clean start).
void Clear();

// Where an exception escaping an event goes; by default it is written to
// standard error with the event's label; a null sink restores that.
using ErrorSink = std::function<void(const std::string& label, const std::string& what)>;
void SetErrorSink(ErrorSink sink);

}  // namespace platform::events
