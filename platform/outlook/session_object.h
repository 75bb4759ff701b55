// The base of every object of the model: it belongs to one session (the open
// profile) and every member call enters through Enter(), which raises when the
// session has ended, when the object is gone (a deleted item, a closed
// window) and when a fault was injected for that kind and member.
#pragma once

#include <memory>
#include <string>

namespace platform::outlook {

class Session;

class SessionObject {
 public:
  virtual ~SessionObject() = default;

  // The kind that errors and injected faults name ("AppointmentItem").
  const char* Kind() const { return kind_; }

 protected:
  SessionObject(std::weak_ptr<Session> session, const char* kind) : session_(std::move(session)), kind_(kind) {}

  // REQUIRES: called first by every public member. Returns the session, held
  // for the call: a sink may drop the Application meanwhile.
  std::shared_ptr<Session> Enter(const char* member) const;

  // Raises (naming `member`) when the object can no longer be used.
  virtual void CheckUsable(const char* member) const;

  const std::weak_ptr<Session>& session_ref() const { return session_; }

 private:
  std::weak_ptr<Session> session_;
  const char* kind_;
};

}  // namespace platform::outlook
