/*
 * Runs every model member's entry check: session still alive, then object usable, then injected
 * faults, handing back the session held for the call.
 */
#include "platform/outlook/session_object.h"

#include "platform/outlook/error.h"
#include "platform/outlook/session.h"

namespace platform::outlook {

std::shared_ptr<Session> SessionObject::Enter(const char* member) const {
  std::shared_ptr<Session> session = session_.lock();
  if (!session) Raise(kind_, member, "the session has ended");
  CheckUsable(member);
  FaultInjector& faults = session->faults();
  return faults.Check(kind_, member, this, std::move(session));
}

// The base accepts every call; only an override can raise here.
void SessionObject::CheckUsable(const char*) const {}

}  // namespace platform::outlook
