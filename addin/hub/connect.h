// The add-in's connection object, the one object Outlook itself makes: it
// decides whether the add-in starts at all, makes the hub and hands it
// Outlook's application, and has the hub end everything at disconnection.
//
// With neither an explorer nor an item window open at connection (Outlook
// started by another program), or with a count that cannot be read, no hub
// is made, nothing is logged and no file is touched, for the rest of that
// Outlook session. Every event opens a host call, so that whatever the
// add-in frees during it (the hub among them) is freed only once the
// outermost call returns.
//
// The host frees this object when it unloads the add-in, which may happen
// inside a call into the add-in (a shut-down at a progress dialog's pump,
// a disconnection from a message box). So the hub and the host calls are
// not freed with it: it retires the hub, and the host calls stay as long
// as a call is open. Its own events hold what they use on the stack and
// touch no member once the add-in's code has let the host run.
// Outlook's thread only.
#pragma once

#include <memory>

#include "addin-shared/host_calls.h"
#include "addin/hub/service_makers.h"
#include "platform/office/add_in_connection.h"

class TallyvaneMain;

class Connect : public platform::office::AddInConnection {
 public:
  explicit Connect(ServiceMakers makers);
  ~Connect() override;

  void OnConnection(std::shared_ptr<platform::outlook::Application> application,
                    platform::office::ConnectMode connect_mode, std::shared_ptr<platform::office::AddInInst> add_in_inst,
                    platform::office::Custom& custom) override;
  void OnDisconnection(platform::office::RemoveMode remove_mode, platform::office::Custom& custom) override;
  void OnAddInsUpdate(platform::office::Custom& custom) override;
  void OnStartupComplete(platform::office::Custom& custom) override;
  void OnBeginShutdown(platform::office::Custom& custom) override;

  // The hub; null before a connection that started one and after
  // disconnection.
  TallyvaneMain* Hub() const { return hub_.get(); }

 private:
  ServiceMakers makers_;
  // Declared before the hub: the hub and what it retires keep pointers to it.
  std::shared_ptr<HostCalls> calls_;
  std::shared_ptr<TallyvaneMain> hub_;
};
