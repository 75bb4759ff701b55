/*
 * Keeps one process-wide queue of labelled callbacks and delivers them, first in first out, on the
 * calling thread. Post appends to the queue. PumpPending delivers only what was queued when it
 * started, so events posted during a pump wait for the next one, and Drain repeats pumps up to a
 * round limit. An exception thrown by an event goes to the replaceable error sink, and delivery
 * continues.
 */
#include "platform/events/event_queue.h"

#include <deque>
#include <exception>
#include <iostream>
#include <utility>

namespace platform::events {
namespace {

struct Pending {
  Event event;
  std::string label;
};

std::deque<Pending>& queue() {
  static std::deque<Pending> q;
  return q;
}

void WriteToStandardError(const std::string& label, const std::string& what) {
  std::cerr << "event " << (label.empty() ? "(unnamed)" : label) << " failed: " << what << '\n';
}

ErrorSink& sink() {
  static ErrorSink s = WriteToStandardError;
  return s;
}

}  // namespace

void Post(Event event, std::string label) { queue().push_back({std::move(event), std::move(label)}); }

size_t PumpPending() {
  // Only what is pending now: a handler that posts (or pumps) must not make
  // this call run forever.
  size_t n = queue().size();
  size_t delivered = 0;
  // Example: three events are pending and the first posts a fourth. n is 3, so three are delivered
  // and the fourth stays queued. The emptiness check ends the loop early if a handler calls Clear
  // or pumps the queue itself.
  while (delivered < n && !queue().empty()) {
    Pending p = std::move(queue().front());
    queue().pop_front();
    ++delivered;
    // The event has already been popped and counted, so one that throws is neither retried nor
    // left in the queue.
    try {
      p.event();
    } catch (const std::exception& e) {
      sink()(p.label, e.what());
    } catch (...) {
      sink()(p.label, "unknown error");
    }
  }
  return delivered;
}

size_t Drain(size_t max_rounds) {
  size_t total = 0;
  for (size_t round = 0; round < max_rounds && !queue().empty(); ++round) total += PumpPending();
  return total;
}

size_t PendingCount() { return queue().size(); }

void Clear() { queue().clear(); }

void SetErrorSink(ErrorSink s) { sink() = s ? std::move(s) : ErrorSink(WriteToStandardError); }

}  // namespace platform::events
