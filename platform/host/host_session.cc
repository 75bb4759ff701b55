#include "platform/host/host_session.h"

#include <stdexcept>
#include <utility>

#include "platform/events/event_queue.h"

namespace platform::host {

HostSession::HostSession(HostOptions options, std::ostream& out) : options_(std::move(options)), out_(out) {}

HostSession::~HostSession() { Stop(); }

void HostSession::Start() {
  if (started_ || stopped_) throw std::logic_error(started_ ? "the session has already started" : "the session has ended");
  started_ = true;
}

void HostSession::Stop() {
  if (stopped_) return;
  stopped_ = true;
  platform::events::Clear();
}

}  // namespace platform::host
